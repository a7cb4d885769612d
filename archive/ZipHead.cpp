#include "ZipHead.h"

#include <cstdint>

namespace {

uint32_t LittleEndian(std::string_view bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

}  // namespace

std::vector<std::string> FirstMemberNames(std::string_view head) {
    // A local header: its signature, then fixed fields up to the name's and the extra
    // field's lengths at 26 and 28, the packed size at 18; the name follows at 30.
    constexpr std::size_t kFixedBytes = 30;
    std::vector<std::string> names;
    std::size_t at = 0;
    while (head.size() - at >= kFixedBytes && head.compare(at, 4, "PK\x03\x04") == 0) {
        const std::size_t nameBytes = LittleEndian(head, at + 26, 2);
        const std::size_t extraBytes = LittleEndian(head, at + 28, 2);
        if (head.size() - at - kFixedBytes < nameBytes) break;
        names.emplace_back(head.substr(at + kFixedBytes, nameBytes));
        if (names.back().empty() || names.back().back() != '/') break;
        // A folder holds no data as a rule; a packed size it states is passed over.
        const uint64_t next =
            uint64_t{at} + kFixedBytes + nameBytes + extraBytes + LittleEndian(head, at + 18, 4);
        if (next > head.size()) break;
        at = static_cast<std::size_t>(next);
    }
    return names;
}
