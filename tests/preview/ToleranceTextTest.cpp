/*
 * Checks the text form of an error bound, for which reading has three outcomes: 0 for blank text,
 * the previous bound for text without a number, and otherwise the number held between 0.01 and
 * 10000.
 */
#include "ToleranceText.h"

#include <gtest/gtest.h>

TEST(ToleranceText, FieldReadsAsTheConverterLimitsMaxError) {
    struct Case {
        const char* text;
        double expected;  // 0: no bound; 42: the previous bound kept
    };
    const Case cases[] = {
        {"", 0.0},
        {"   ", 0.0},
        {"\u3000", 0.0},  // blank: off
        {"1", 1.0},
        {" 2.5 m", 2.5},
        {"\uFF11", 1.0},  // full-width 1
        {"\uFF10\uFF0E\uFF15", 0.5},
        {"\u3000\uFF13", 3.0},  // ０．５, 　３
        {"0", 0.01},
        {"0.001", 0.01},
        {"-3", 0.01},  // below the least
        {"20000", 10000.0},
        {"abc", 42.0},
        {"m", 42.0},  // no digit: refused
        {"1e3", 1.0},
        {"2,5", 2.0},  // no exponent, no comma
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadTolerance(c.text, 42.0), c.expected) << c.text;
}

TEST(ToleranceText, ShownAsTheShortestTextThatReadsBackAndEmptyWhenOff) {
    EXPECT_EQ(FormatTolerance(0.0), "");
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.0, "1"}, {0.5, "0.5"}, {12.25, "12.25"}, {0.01, "0.01"}};
    // The previous bound passed here is 0, which no case expects, so a text that was refused or
    // taken for blank would fail.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTolerance(c.value), c.text);
        EXPECT_DOUBLE_EQ(ReadTolerance(FormatTolerance(c.value), 0.0), c.value);
    }
}
