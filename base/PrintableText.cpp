/*
 * Walks the text one UTF-8 character at a time: the decoder gives a length and a code point, and
 * the loop copies the character or hands it to the escape writer. A length of zero marks a byte
 * that starts no valid character.
 */
#include "PrintableText.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the highest digit first: four digits start at shift 12, so 0x9B becomes 009B.
void AppendEscape(std::string& out, const char* prefix, uint32_t value, int digits) {
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHexDigits[value >> shift & 0xF];
}

// The length of the UTF-8 character at p (at most end - p bytes long) and its code point, or
// 0 when the bytes there are no character.
std::size_t Utf8Character(const unsigned char* p, const unsigned char* end, uint32_t& point) {
    const unsigned lead = *p;
    std::size_t length = 0;
    uint32_t lowest = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end is refused before a byte past it is read.
    if (static_cast<std::size_t>(end - p) < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        point = point << 6 | (p[k] & 0x3F);
    }
    // The bit patterns alone admit E0 80 80, which decodes to 0, below the three-byte minimum of
    // 0x800.
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    while (p != end) {
        uint32_t point = 0;
        const std::size_t length = Utf8Character(p, end, point);
        if (length == 0) {
            AppendEscape(out, "\\x", *p, 2);
            // Only one byte is consumed, so a valid character right after a bad byte is still
            // found.
            ++p;
            continue;
        }
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F)) {
            AppendEscape(out, "\\u", point, 4);
        } else {
            out.append(reinterpret_cast<const char*>(p), length);
        }
        p += length;
    }
    return out;
}
