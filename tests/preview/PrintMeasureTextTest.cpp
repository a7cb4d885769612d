#include "PrintMeasureText.h"

#include <gtest/gtest.h>

TEST(PrintMeasureText, FieldsReadAsTheConverterLimitsItsOptions) {
    struct Case {
        const char* text;
        bool taken;
        double expected;
        bool limited;
    };
    const Case cases[] = {
        {"150", true, 150.0, false},
        {" 12.5 mm", true, 12.5, false},
        {"\uFF11\uFF12\uFF10", true, 120.0, false},                  // full-width 120
        {"\uFF12\uFF0E\uFF15\u3000\uFF4D\uFF4D", true, 2.5, false},  // ２．５　ｍｍ
        {"5000", true, 5000.0, false},
        {"0.05", true, 0.1, true},
        {"0", true, 0.1, true},
        {"-3", true, 0.1, true},
        {"20000", true, 10000.0, true},
        {".5", true, 0.5, false},
        {"abc", false, 0.0, false},
        {"", false, 0.0, false},     // a print size must be given
        {"1e3", false, 0.0, false},  // no exponent
        {"2,5", false, 0.0, false},  // no decimal comma: refused, not read as 2
        {"12 cm", false, 0.0, false},
    };
    for (const Case& c : cases) {
        const FieldReading reading = ReadPrintMeasure(c.text);
        ASSERT_EQ(reading.kind == FieldReading::Kind::Number, c.taken) << c.text;
        if (!c.taken) continue;
        EXPECT_DOUBLE_EQ(reading.value, c.expected) << c.text;
        EXPECT_EQ(reading.limited, c.limited) << c.text;
    }
}

TEST(PrintMeasureText, ShownAsTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{150.0, "150"}, {2.0, "2"}, {0.5, "0.5"}, {12.25, "12.25"}, {0.1, "0.1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPrintMeasure(c.value), c.text);
        EXPECT_DOUBLE_EQ(ReadPrintMeasure(FormatPrintMeasure(c.value)).value, c.value);
    }
}
