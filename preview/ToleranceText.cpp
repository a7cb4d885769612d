#include "ToleranceText.h"

#include <algorithm>
#include <charconv>

#include "LeadingNumber.h"
#include "MaxErrorLimits.h"
#include "SettingsText.h"

namespace {

// text with the full-width digits (U+FF10..U+FF19), full stop (U+FF0E) and space (U+3000) as
// their ASCII forms.
std::string HalfWidthNumber(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c == 0xEF && k + 2 < text.size() && static_cast<unsigned char>(text[k + 1]) == 0xBC) {
            const unsigned char last = static_cast<unsigned char>(text[k + 2]);
            if (last >= 0x90 && last <= 0x99) {
                out += static_cast<char>('0' + (last - 0x90));
                k += 2;
                continue;
            }
            if (last == 0x8E) {
                out += '.';
                k += 2;
                continue;
            }
        }
        if (c == 0xE3 && k + 2 < text.size() && static_cast<unsigned char>(text[k + 1]) == 0x80 &&
            static_cast<unsigned char>(text[k + 2]) == 0x80) {
            out += ' ';
            k += 2;
            continue;
        }
        out += text[k];
    }
    return out;
}

}  // namespace

double ReadTolerance(std::string_view text, double previous) {
    const std::string number = HalfWidthNumber(text);
    if (number.find_first_not_of(" \t") == std::string::npos) return 0.0;
    if (std::none_of(number.begin(), number.end(), IsDigit)) return previous;
    return std::clamp(LeadingDecimal(number), kMinMaxErrorMetres, kMaxMaxErrorMetres);
}

std::string FormatTolerance(double value) {
    if (!(value > 0.0)) return std::string();
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}
