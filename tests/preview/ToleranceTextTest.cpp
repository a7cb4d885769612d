/*
 * Checks how the text of a maximum error field becomes a bound in metres and how a bound is shown
 * again. Blank text is a valid reading of 0, meaning no bound, whereas text that is not a number
 * is refused. Other numbers are held between 0.01 and 10000, with limited telling that this
 * happened.
 */
#include "ToleranceText.h"

#include <gtest/gtest.h>

TEST(ToleranceText, FieldReadsAsTheConverterLimitsMaxError) {
    struct Case {
        const char* text;
        double expected;  // 0: no bound; -1: refused (the bound before stays)
        bool limited;
    };
    const Case cases[] = {
        {"", 0.0, false},
        {"   ", 0.0, false},
        {"\u3000", 0.0, false},  // blank: off
        {"1", 1.0, false},
        {" 2.5 m", 2.5, false},
        {"\uFF11", 1.0, false},  // full-width 1
        {"\uFF10\uFF0E\uFF15", 0.5, false},
        {"\u3000\uFF13", 3.0, false},  // ０．５, 　３
        {"0", 0.01, true},
        {"0.001", 0.01, true},
        {"-3", 0.01, true},  // below the least
        {"20000", 10000.0, true},
        {"abc", -1.0, false},
        {"m", -1.0, false},  // no digit
        {"1e3", -1.0, false},
        {"0,5", -1.0, false},  // a decimal comma is refused, not read as 0 (then 0.01 m)
        {"\uFF10\u3001\uFF15", -1.0, false},  // ０、５ likewise
    };
    for (const Case& c : cases) {
        const FieldReading reading = ReadTolerance(c.text);
        if (c.expected < 0.0) {
            EXPECT_EQ(reading.kind, FieldReading::Kind::Refused) << c.text;
            continue;
        }
        // Blank text must arrive here as a Number of 0 with limited unset. A typed "0" is raised
        // to 0.01 with limited set, so only blank text turns the bound off.
        ASSERT_EQ(reading.kind, FieldReading::Kind::Number) << c.text;
        EXPECT_DOUBLE_EQ(reading.value, c.expected) << c.text;
        EXPECT_EQ(reading.limited, c.limited) << c.text;
    }
}

TEST(ToleranceText, ShownAsTheShortestTextThatReadsBackAndEmptyWhenOff) {
    EXPECT_EQ(FormatTolerance(0.0), "");
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.0, "1"}, {0.5, "0.5"}, {12.25, "12.25"}, {0.01, "0.01"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTolerance(c.value), c.text);
        // Reading back catches lost digits: 12.25 shown as "12.3" would return a different bound.
        EXPECT_DOUBLE_EQ(ReadTolerance(FormatTolerance(c.value)).value, c.value);
    }
}
