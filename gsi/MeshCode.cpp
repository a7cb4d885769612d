#include "MeshCode.h"

#include "XmlSpace.h"

bool MeshCodeBounds(std::string_view code, MeshBounds& bounds) {
    while (!code.empty() && IsXmlSpace(code.front())) code.remove_prefix(1);
    while (!code.empty() && IsXmlSpace(code.back())) code.remove_suffix(1);
    if (code.size() != 4 && code.size() != 6 && code.size() != 8) return false;
    int digits[8] = {};
    for (std::size_t k = 0; k < code.size(); ++k) {
        if (code[k] < '0' || code[k] > '9') return false;
        digits[k] = code[k] - '0';
    }
    // 1st mesh: 40' of latitude and 1 degree of longitude.
    int64_t south = (digits[0] * 10 + digits[1]) * int64_t{2400};
    int64_t west = (digits[2] * 10 + digits[3] + 100) * int64_t{3600};
    int64_t height = 2400;
    int64_t width = 3600;
    if (code.size() >= 6) {
        // 2nd mesh: eight by eight squares of 5' x 7'30".
        if (digits[4] > 7 || digits[5] > 7) return false;
        height = 300;
        width = 450;
        south += digits[4] * height;
        west += digits[5] * width;
    }
    if (code.size() == 8) {
        // 3rd mesh: ten by ten squares of 30" x 45".
        height = 30;
        width = 45;
        south += digits[6] * height;
        west += digits[7] * width;
    }
    bounds = MeshBounds{south, west, south + height, west + width};
    return true;
}
