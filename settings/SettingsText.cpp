/*
 * Converts between numbers and the texts the dialog shows, and judges texture names. The
 * formatters pad by hand what std::to_chars writes, and the readers take the leading number and
 * ignore what follows it. Names are measured by decoding their UTF-8 and counting the bytes each
 * character would take in code page 932.
 */
#include "SettingsText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdio>

#include "HalfWidth.h"
#include "SettingDefaults.h"

double LeadingDecimal(std::string_view text) {
    const char* p = text.data();
    const bool negative = SkipBlanksAndSign(p, text.data() + text.size());
    const std::size_t begin = static_cast<std::size_t>(p - text.data());
    // The number's extent is found by hand first, so an exponent is left out: "1e3" reads as 1.
    std::size_t end = begin;
    std::size_t digits = 0;
    while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) ++end, ++digits;
    }
    // A lone sign or full stop has no digit and must not reach from_chars.
    if (digits == 0) return 0.0;
    double value = 0.0;
    auto result =
        std::from_chars(text.data() + begin, text.data() + end, value, std::chars_format::fixed);
    // from_chars leaves value untouched when out of range and does not tell too large from too
    // small, so the integer digits decide.
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: the largest finite one when there is a non-zero
        // integer digit, 0 for a fraction too small to hold. Never infinity.
        bool large = false;
        for (std::size_t i = begin; i < end && text[i] != '.'; ++i) large = large || text[i] != '0';
        value = large ? DBL_MAX : 0.0;
    }
    return negative ? -value : value;
}

int NormaliseOutputSize(std::string_view text, bool gridLoaded, int gridSize) {
    // The grid limit comes after the clamp so that it wins: "5" on a grid of 7 points becomes 10,
    // then 7.
    int value = std::clamp(LeadingInt(HalfWidthText(text)), kMinOutputSize, kMaxOutputSize);
    if (gridLoaded && gridSize < value) value = gridSize;
    return value;
}

std::string FormatOutputSize(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // A negative value has its minus sign in the blank's place: 80 gives " 80", -5 gives "-5".
    if (value >= 0) text.insert(text.begin(), ' ');
    return text;
}

std::string ProposedOutputSize(int gridSize) {
    char buffer[16];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::min(gridSize, kMaxProposedOutputSize));
    return " " + std::string(buffer, result.ptr);
}

std::string FormatReadout(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 5 becomes two blanks and "5"; 180 already fills the three places.
    if (text.size() < 3) text.insert(text.begin(), 3 - text.size(), ' ');
    return text;
}

std::string FormatExaggeration(int sliderPosition) {
    char buffer[32];
    // to_chars with a precision rounds exactly as printf's %.1f does.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, sliderPosition * 0.1,
                                std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    if (text.size() < 2) text.insert(text.begin(), 2 - text.size(), ' ');
    return text;
}

std::size_t Cp932ByteLength(std::string_view utf8) {
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
        // character.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            bytes += 1;
            // Moves on by one byte only, so that a valid character right after a broken one is
            // still recognised.
            i += 1;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. The
        // bytes EF BD B1 thus give U+FF71, a half-width katakana counted as one byte.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        bool singleByte = code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F);
        bytes += singleByte ? 1 : 2;
        i += length;
    }
    return bytes;
}

bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        // Where char is signed, bytes of non-ASCII characters would be negative and pass for
        // control characters without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

bool IsUsableTextureName(std::string_view utf8) {
    // "a.jp" has 4 bytes and is refused; "a.png" has 5 and passes.
    return !HasControlCharacter(utf8) && Cp932ByteLength(utf8) > 4;
}
