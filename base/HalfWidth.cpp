#include "HalfWidth.h"

std::string HalfWidthText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Each form folded here is three bytes long in UTF-8: E3 80 80 (U+3000), E2 88 92
        // (U+2212), EF BC 81..EF BC BF (U+FF01..U+FF3F) and EF BD 80..EF BD 9E (U+FF40..U+FF5E).
        if (i + 2 < utf8.size()) {
            const auto b0 = static_cast<unsigned char>(utf8[i]);
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
            char folded = 0;
            if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) {
                folded = ' ';
            } else if (b0 == 0xE2 && b1 == 0x88 && b2 == 0x92) {
                folded = '-';
            } else if (b0 == 0xEF && b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) {
                folded = static_cast<char>(b2 - 0x81 + 0x21);  // U+FF01 is '!'
            } else if (b0 == 0xEF && b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
                folded = static_cast<char>(b2 - 0x80 + 0x60);  // U+FF40 is '`'
            }
            if (folded != 0) {
                text += folded;
                i += 3;
                continue;
            }
        }
        text += utf8[i++];
    }
    return text;
}
