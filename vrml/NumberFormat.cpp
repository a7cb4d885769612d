#include "NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Two digits per table look-up halves the divisions of a decimal conversion.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t kPowersOfTen[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000ull};

int DecimalDigits(uint64_t value) {
    int digits = 1;
    for (uint64_t threshold = 10; value >= threshold; threshold *= 10) {
        if (++digits == 20) break;  // 10^20 does not fit in 64 bits
    }
    return digits;
}

// Writes exactly count digits of value (zero-padded on the left), back to front.
void WriteDigits(char* out, uint64_t value, int count) {
    char* p = out + count;
    while (count >= 2) {
        unsigned pair = static_cast<unsigned>(value % 100);
        value /= 100;
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * pair, 2);
        count -= 2;
    }
    if (count == 1) *--p = static_cast<char>('0' + value % 10);
}

// An unsigned 128-bit number as two 64-bit halves: the exact products below need more than 64
// bits, and portable C++ has no wider integer.
struct Wide {
    uint64_t high;
    uint64_t low;
};

// The exact product of a and b, b < 2^32: each half of a times b stays below 2^64.
Wide Multiply(uint64_t a, uint64_t b) {
    const uint64_t lowPart = (a & 0xFFFFFFFFu) * b;
    const uint64_t highPart = (a >> 32) * b;
    const uint64_t low = lowPart + (highPart << 32);
    return Wide{(highPart >> 32) + (low < lowPart ? 1 : 0), low};
}

// The low 64 bits of x >> shift, 1 <= shift <= 127.
uint64_t ShiftRight(Wide x, int shift) {
    if (shift >= 64) return x.high >> (shift - 64);
    return (x.low >> shift) | (x.high << (64 - shift));
}

// Bit k of x, 0 <= k <= 127.
bool BitAt(Wide x, int k) {
    return ((k < 64 ? x.low >> k : x.high >> (k - 64)) & 1) != 0;
}

// Whether any of the k lowest bits of x is set, 0 <= k <= 127.
bool AnyBitBelow(Wide x, int k) {
    if (k < 64) return (x.low & ((uint64_t{1} << k) - 1)) != 0;
    return x.low != 0 || (x.high & ((uint64_t{1} << (k - 64)) - 1)) != 0;
}

char* PadLeft(char* out, int width, int length) {
    for (int i = length; i < width; ++i) *out++ = ' ';
    return out;
}

// The general path: std::to_chars rounds exactly as printf does, for any magnitude.
char* FormatFixedSlow(char* out, double value, int width, int precision) {
    char text[kMaxFixedLength];
    auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
    int length = static_cast<int>(result.ptr - text);
    out = PadLeft(out, width, length);
    std::memcpy(out, text, length);
    return out + length;
}

// Writes the eight digits of value < 10^8 at out, zero-padded.
void WriteEightDigits(char* out, uint32_t value) {
    fixed_format::StoreWord(out, fixed_format::EightDigits(value));
}

// The precision is a template argument so that the divisions by 10^precision below become
// multiplications by a constant.
template <int precision>
char* FormatFixedFast(char* out, double value, int width) {
    // Fast path for |value| < 2^32, which covers every coordinate, normal and texture value
    // the lists write. The value is exactly m * 2^-shift with an integer m of 53 bits, so
    // value * 10^precision is the integer m * 10^precision (at most 83 bits, exact in a Wide)
    // shifted right: round to nearest with ties to even on the remainder, exactly as glibc's
    // printf and std::to_chars round, but without their big-number arithmetic; a mantissa of
    // at most 32 bits (ScaleShort) needs no Wide at all. It is 3.3 times faster than to_chars
    // with a precision and 15 times faster than snprintf (16, 51 and 237 ns of CPU time a
    // number, FixedFormat* in bench/VrmlBench.cpp).
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (biasedExponent >= 1023 + 32) return FormatFixedSlow(out, value, width, precision);

    uint64_t rounded = 0;
    if (!fixed_format::ScaleShort(bits, kPowersOfTen[precision], rounded)) {
        uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
        int shift;  // value = mantissa * 2^-shift
        if (biasedExponent == 0) {
            shift = 1074;  // subnormal or zero
        } else {
            mantissa |= uint64_t{1} << 52;
            shift = 1075 - biasedExponent;  // >= 1075 - 1054 = 21
        }
        const Wide scaled = Multiply(mantissa, kPowersOfTen[precision]);
        // scaled < 2^83, so from a shift of 84 on it is below half a unit and rounds to 0.
        if (shift < 84) {
            rounded = ShiftRight(scaled, shift);
            // The remainder is above half when its top bit is set and any bit below it is; it
            // is exactly half when only the top bit is set.
            if (BitAt(scaled, shift - 1) &&
                (AnyBitBelow(scaled, shift - 1) || (rounded & 1) != 0)) {
                ++rounded;
            }
        }
    }

    constexpr uint64_t unit = kPowersOfTen[precision];
    uint64_t integerPart = rounded / unit;
    const uint32_t fraction = static_cast<uint32_t>(rounded % unit);
    if constexpr (precision == 6) {
        if (integerPart < 100 && width <= 10) {
            return fixed_format::ComposeSix(out, rounded, negative, width);
        }
    }
    // Compose right to left into a scratch buffer whose first half is blanks, then copy a
    // fixed 32 bytes: the padding comes for free and both copies compile to a few vector
    // moves instead of library calls. Fits: at most 10 integer digits, a sign, a point and 9
    // decimals, and width <= 32.
    char text[64];
    std::memset(text, ' ', 32);
    char* const end = text + 32;
    char* p = end - precision;
    if constexpr (precision <= 8) {
        // The eight digits end at end; the zeros left of the decimals are overwritten below by
        // the point and the integer digits, or blanked here where those do not reach.
        WriteEightDigits(end - 8, fraction);
        if constexpr (precision < 6) std::memset(end - 8, ' ', 6 - precision);
    } else {
        WriteEightDigits(p, fraction / 10);
        end[-1] = static_cast<char>('0' + fraction % 10);
    }
    *--p = '.';
    if (integerPart < 10) {
        *--p = static_cast<char>('0' + integerPart);
    } else if (integerPart < 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * integerPart, 2);
    } else {
        while (integerPart >= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * (integerPart % 100), 2);
            integerPart /= 100;
        }
        if (integerPart >= 10) {
            p -= 2;
            std::memcpy(p, kDigitPairs + 2 * integerPart, 2);
        } else {
            *--p = static_cast<char>('0' + integerPart);
        }
    }
    if (negative) *--p = '-';
    const int length = static_cast<int>(end - p);
    const int total = length < width ? width : length;
    std::memcpy(out, end - total, 32);
    return out + total;
}

}  // namespace

char* FormatFixed(char* out, double value, int width, int precision) {
    switch (precision) {
        case 1:
            return FormatFixedFast<1>(out, value, width);
        case 2:
            return FormatFixedFast<2>(out, value, width);
        case 3:
            return FormatFixedFast<3>(out, value, width);
        case 4:
            return FormatFixedFast<4>(out, value, width);
        case 5:
            return FormatFixedFast<5>(out, value, width);
        case 6:
            return FormatFixedFast<6>(out, value, width);
        case 7:
            return FormatFixedFast<7>(out, value, width);
        case 8:
            return FormatFixedFast<8>(out, value, width);
        case 9:
            return FormatFixedFast<9>(out, value, width);
        default:
            break;
    }
    return FormatFixedSlow(out, value, width, precision);
}

char* FormatInt(char* out, int64_t value) {
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    const int digits = DecimalDigits(magnitude);
    WriteDigits(out, magnitude, digits);
    return out + digits;
}
