#include "ShortenedName.h"

#include <cstddef>
#include <vector>

namespace {

constexpr std::string_view kEllipsis = "…";
constexpr std::string_view kGsiPrefix = "FG-GML-";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The byte offsets where text's UTF-8 characters start, and its size last.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < text.size(); ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) starts.push_back(k);
    starts.push_back(text.size());
    return starts;
}

// text with its middle cut to "…", keeping kept characters (the first half from the start).
std::string CutMiddle(std::string_view text, const std::vector<std::size_t>& starts,
                      std::size_t kept) {
    const std::size_t count = starts.size() - 1;
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, starts[head])) + std::string(kEllipsis) +
           std::string(text.substr(starts[count - tail]));
}

// The end of the mesh code after the prefix: digits with single hyphens between their groups.
std::size_t MeshCodeEnd(std::string_view name, std::size_t from) {
    std::size_t end = from;
    std::size_t k = from;
    while (k < name.size() && IsDigit(name[k])) {
        while (k < name.size() && IsDigit(name[k])) ++k;
        end = k;
        if (k + 1 < name.size() && name[k] == '-' && IsDigit(name[k + 1]))
            ++k;
        else
            break;
    }
    return end;
}

}  // namespace

std::string ShortenedFileName(std::string_view name, int room,
                              const std::function<int(std::string_view)>& widthOf) {
    if (widthOf(name) <= room) return std::string(name);
    const std::size_t codeEnd =
        name.substr(0, kGsiPrefix.size()) == kGsiPrefix ? MeshCodeEnd(name, kGsiPrefix.size()) : 0;
    if (codeEnd >= kGsiPrefix.size() + 4) {
        const std::string bare(name.substr(kGsiPrefix.size(), codeEnd - kGsiPrefix.size()));
        const std::string code = std::string(kEllipsis) + bare;
        std::string_view rest = name.substr(codeEnd);
        const std::size_t dot = rest.rfind('.');
        const std::string_view extension =
            dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
        const std::string_view middle = rest.substr(0, rest.size() - extension.size());
        // The middle loses its characters from its end first (the product before the date).
        const std::vector<std::size_t> starts = CharacterStarts(middle);
        for (std::size_t kept = starts.size() - 1;; --kept) {
            const std::string shortened =
                code + std::string(middle.substr(0, starts[kept])) +
                (kept + 1 < starts.size() ? std::string(kEllipsis) : std::string()) +
                std::string(extension);
            if (widthOf(shortened) <= room) return shortened;
            if (kept == 0) break;
        }
        // At the narrowest the marks go before the code does.
        for (const std::string& shortest :
             {code + std::string(kEllipsis), bare + std::string(kEllipsis)}) {
            if (widthOf(shortest) <= room) return shortest;
        }
        return bare;
    }
    const std::vector<std::size_t> starts = CharacterStarts(name);
    if (starts.size() < 2) return std::string(kEllipsis);
    for (std::size_t kept = starts.size() - 2;; --kept) {
        const std::string shortened = CutMiddle(name, starts, kept);
        if (widthOf(shortened) <= room || kept == 0) return shortened;
    }
}
