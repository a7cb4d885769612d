#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LittleEndian.h"

// Number formatting for the VRML lists: byte for byte what printf writes for "%*.*f" and
// "%d", without the C locale (the decimal separator is always a full stop) and many times
// faster. Each function writes at out and returns the end of what it wrote; nothing is
// terminated. For speed they store whole blocks: out needs room for the most they can write,
// and bytes past the returned end may be overwritten.

// The room FormatFixed needs at out for any width up to kMaxFixedWidth and any precision up
// to kMaxFixedPrecision (the largest double has 309 integer digits).
constexpr int kMaxFixedWidth = 32;
constexpr int kMaxFixedPrecision = 9;
constexpr std::size_t kMaxFixedLength = 1 + 309 + 1 + kMaxFixedPrecision + kMaxFixedWidth;

// printf("%<width>.<precision>f", value): right-aligned in width blanks, rounded to the
// nearest (ties to even on the exact binary value), a minus sign for every negative value
// including -0.0 and negatives that round to zero, "inf" and "nan" as glibc writes them.
// width 0..kMaxFixedWidth, precision 1..kMaxFixedPrecision.
char* FormatFixed(char* out, double value, int width, int precision);

// printf("%d", value) for any 64-bit value. Needs 20 bytes of room.
char* FormatInt(char* out, int64_t value);

// FormatFixed(out, value, width, 6) for width <= 10, with the lists' common case inline: a
// value with a mantissa of at most 32 significant bits (every widened float, and a float
// times a short factor) and below 100 in magnitude. Every other value goes to FormatFixed.
template <int width>
char* FormatFixedSix(char* out, double value);

// The parts of FormatFixedSix that NumberFormat.cpp shares.
namespace fixed_format {

// Eight decimal digits of value < 10^8, zero-padded, as the bytes of one word, the most
// significant digit lowest. The digits are split in registers, all lanes at once: the value
// into two four-digit halves in 32-bit lanes, each half into two pairs in 16-bit lanes
// (n * 5243 >> 19 is n / 100 for n < 43699), each pair into two digits in bytes
// (n * 103 >> 10 is n / 10 for n < 179); no lane's product reaches the next lane. Three
// multiplies instead of three divisions by 100 and three look-ups of a pair table.
inline uint64_t EightDigits(uint32_t value) {
    const uint64_t halves = (value / 10000) | (uint64_t{value % 10000} << 32);
    const uint64_t high = ((halves * 5243) >> 19) & 0x0000007F0000007Full;
    const uint64_t pairs = high | ((halves - 100 * high) << 16);
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return (tens | ((pairs - 10 * tens) << 8)) + 0x3030303030303030ull;
}

// Stores the eight bytes of word at out, its lowest byte first.
inline void StoreWord(char* out, uint64_t word) {
    if (HostIsLittleEndian()) {
        std::memcpy(out, &word, 8);
    } else {
        for (int k = 0; k < 8; ++k) out[k] = static_cast<char>((word >> (8 * k)) & 0xFF);
    }
}

// m * 2^-kept rounded to the nearest integer, an exact half to even, for m < 2^62 and
// kept >= 0: add just under half, plus one when the kept part is odd, and shift. No branch on
// the value's bits (a wide product's rounding branches on a bit no predictor can guess).
inline uint64_t RoundShifted(uint64_t m, int kept) {
    if (kept == 0) return m;
    if (kept >= 63) return 0;  // m < 2^62 is below half a unit
    const uint64_t half = uint64_t{1} << (kept - 1);
    return (m + (half - 1) + ((m >> kept) & 1)) >> kept;
}

// value * 10^6 rounded as printf rounds, into rounded, when value's mantissa has at most 32
// significant bits and |value| < 2^32; false otherwise. Such a value is exactly m * 2^-kept
// with m < 2^32, so m * 10^6 < 2^52 is exact in 64 bits.
inline bool ScaleShort(uint64_t bits, uint64_t powerOfTen, uint64_t& rounded) {
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    if (biasedExponent >= 1023 + 32 || (fraction & ((uint64_t{1} << 21) - 1)) != 0) return false;
    if (biasedExponent == 0) {  // zero, or a subnormal far below the last decimal
        rounded = 0;
        return true;
    }
    const uint64_t m = (fraction | (uint64_t{1} << 52)) >> 21;
    rounded = RoundShifted(m * powerOfTen, 1075 - 21 - biasedExponent);
    return true;
}

// The text of rounded / 10^6 with six decimals, for rounded < 10^8 and width <= 10: the eight
// digits of the decimals with the integer digit added to the first zero and the second turned
// into the point ("d.dddddd", one word), and before it the tens digit, the sign and blanks as
// the width asks. Each of the two bytes before the word is stored at its place or, where
// that would fall before out, at out[0], which the word then covers: no branch on the sign,
// which a normal's components change at random. Everything is stored straight at out: a
// scratch buffer copied out would add a stalled load (the copy reads what byte stores have
// just written).
inline char* ComposeSix(char* out, uint64_t rounded, bool negative, int width) {
    const uint64_t integerPart = rounded / 1000000;
    const uint32_t decimals = static_cast<uint32_t>(rounded % 1000000);
    const uint64_t word = EightDigits(decimals) + integerPart % 10 - (uint64_t{'0' - '.'} << 8);
    const bool twoDigits = integerPart >= 10;
    const int length = 8 + (twoDigits ? 1 : 0) + (negative ? 1 : 0);
    const int total = length < width ? width : length;
    const char sign = negative ? '-' : ' ';
    const char next = twoDigits ? static_cast<char>('0' + integerPart / 10) : sign;
    const char first = twoDigits ? sign : ' ';
    out[total >= 10 ? total - 10 : 0] = first;
    out[total >= 9 ? total - 9 : 0] = next;
    StoreWord(out + total - 8, word);
    return out + total;
}

}  // namespace fixed_format

template <int width>
inline char* FormatFixedSix(char* out, double value) {
    static_assert(width >= 0 && width <= 10, "the inline path covers widths up to 10");
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint64_t rounded;
    if (fixed_format::ScaleShort(bits, 1000000, rounded) && rounded < 100000000) {
        return fixed_format::ComposeSix(out, rounded, (bits >> 63) != 0, width);
    }
    return FormatFixed(out, value, width, 6);
}
