#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

struct FixedFormat {
    int width;
    int precision;
};

// Every format the writer uses, and a few more around them.
constexpr FixedFormat kFormats[] = {{9, 6}, {8, 6}, {5, 6}, {4, 3}, {0, 1}, {12, 9}, {3, 2}};

std::string Fast(double value, FixedFormat format) {
    char buffer[kMaxFixedLength + 1];
    char* end = FormatFixed(buffer, value, format.width, format.precision);
    return std::string(buffer, end);
}

std::string Printf(double value, FixedFormat format) {
    char buffer[512];
    int length =
        std::snprintf(buffer, sizeof buffer, "%*.*f", format.width, format.precision, value);
    return std::string(buffer, length);
}

// Infinities and NaNs as glibc writes them, whatever this platform's printf does ("1.#INF00"
// from older C runtimes, NaN without its sign from others): a sign for a negative sign bit,
// then "inf" or "nan", right-aligned in the width.
std::string NonFiniteText(double value, FixedFormat format) {
    std::string text = std::signbit(value) ? "-" : "";
    text += std::isnan(value) ? "nan" : "inf";
    if (text.size() < static_cast<std::size_t>(format.width)) {
        text.insert(0, static_cast<std::size_t>(format.width) - text.size(), ' ');
    }
    return text;
}

void ExpectSameAsPrintf(double value) {
    for (FixedFormat format : kFormats) {
        const std::string expected =
            std::isfinite(value) ? Printf(value, format) : NonFiniteText(value, format);
        ASSERT_EQ(Fast(value, format), expected)
            << "value " << std::hexfloat << value << " width " << format.width << " precision "
            << format.precision;
    }
}

double FromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

TEST(NumberFormat, FixedMatchesPrintfOnEdgeValues) {
    const double values[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 1.25, 0.1, -0.1, 0.3,
        // Negatives that round to zero keep their sign.
        -1e-7, -4.9e-7, -5e-7, -0.0004, -0.0005, -1e-300, -DBL_MIN, -DBL_TRUE_MIN,
        // Exact ties at six decimals (odd / 128) and three (odd / 16), both ways of even.
        1.0 / 128, 3.0 / 128, -5.0 / 128, 0.0625, 0.1875, -0.0625, 2.5, 0.0005,
        // Values just beside a carry into a new integer digit.
        9.9999995, 9.9999994999, 99.9995, 999999.9999995, 0.9999996, -0.9999996,
        // The edge of the fast path and beyond.
        4294967295.0, 4294967296.0, 4294967296.5, -4294967296.0, 1e15, 1e20, -1e20, 1e300, DBL_MAX,
        -DBL_MAX, DBL_MIN, DBL_TRUE_MIN,
        // Floats widened, as the lists write them.
        static_cast<double>(-0.001f), static_cast<double>(-0.0008f), static_cast<double>(0.1f),
        static_cast<double>(5.6875432f), static_cast<double>(-5.6350002f),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (double value : values) ExpectSameAsPrintf(value);
}

TEST(NumberFormat, FixedMatchesPrintfOnRandomValues) {
    std::mt19937_64 random(20261215);
    // Widened floats of terrain magnitude, the lists' common case.
    std::uniform_real_distribution<float> terrain(-20.0f, 20.0f);
    for (int k = 0; k < 100000; ++k) ExpectSameAsPrintf(terrain(random));
    // Random magnitudes from 1e-12 to 1e12 with random signs.
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    for (int k = 0; k < 100000; ++k) {
        double value = std::pow(10.0, exponent(random));
        ExpectSameAsPrintf((random() & 1) ? -value : value);
    }
    // Arbitrary bit patterns: every exponent, subnormals, infinities and NaNs included.
    for (int k = 0; k < 20000; ++k) ExpectSameAsPrintf(FromBits(random()));
    // Near-ties: k / 2^n for small n sit exactly on or next to a rounding boundary.
    for (int k = -5000; k < 5000; ++k) {
        ExpectSameAsPrintf(std::ldexp(k, -7));
        ExpectSameAsPrintf(std::nextafter(std::ldexp(k, -7), 1e9));
        ExpectSameAsPrintf(std::nextafter(std::ldexp(k, -4), -1e9));
    }
}

TEST(NumberFormat, FixedPadsOnlyUpToWidth) {
    char buffer[kMaxFixedLength + 1];
    const struct {
        double value;
        int width;
        int precision;
        const char* expected;
    } cases[] = {
        {1.25, 9, 6, " 1.250000"}, {-0.5, 9, 6, "-0.500000"}, {-12.5, 9, 6, "-12.500000"},
        {0.0, 5, 6, "0.000000"},   {-0.0, 5, 6, "-0.000000"}, {1.0, 4, 3, "1.000"},
        {-0.866, 4, 3, "-0.866"},  {0.07, 4, 3, "0.070"},     {0.0, 8, 6, "0.000000"},
    };
    for (const auto& c : cases) {
        char* end = FormatFixed(buffer, c.value, c.width, c.precision);
        EXPECT_EQ(std::string(buffer, end), c.expected) << c.value;
    }
}

TEST(NumberFormat, IntMatchesPrintf) {
    std::mt19937_64 random(7);
    std::vector<int64_t> values = {0,
                                   1,
                                   -1,
                                   9,
                                   10,
                                   99,
                                   100,
                                   999999,
                                   1000000,
                                   INT32_MAX,
                                   INT32_MIN,
                                   INT64_MAX,
                                   INT64_MIN,
                                   1234567890123,
                                   10000000000000000000ull / 2};
    for (int k = 0; k < 100000; ++k) values.push_back(static_cast<int64_t>(random()) >> (k % 63));
    for (int64_t value : values) {
        char fast[24];
        char* end = FormatInt(fast, value);
        char expected[32];
        int length =
            std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(value));
        ASSERT_EQ(std::string(fast, end), std::string(expected, length));
    }
}
