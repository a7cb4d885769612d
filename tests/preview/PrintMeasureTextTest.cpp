/*
 * Checks that text entered for a print measure reads as a number held between 0.1 and 10000, and
 * that a number written as text reads back unchanged.
 */
#include "PrintMeasureText.h"

#include <gtest/gtest.h>

TEST(PrintMeasureText, FieldsReadAsTheConverterLimitsItsOptions) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"150", 150.0}, {" 12.5 mm", 12.5}, {"0.05", 0.1}, {"0", 0.1},
        {"-3", 0.1},    {"20000", 10000.0}, {"abc", 42.0}, {"", 42.0},
        {".5", 0.5},    {"1e3", 1.0},       {"2,5", 2.0},  // no exponent, no decimal comma
    };
    // 42 is the fallback and no case's text holds it, so getting it back shows that no number was
    // found.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ReadPrintMeasure(c.text, 42.0), c.expected) << c.text;
}

TEST(PrintMeasureText, ShownAsTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{150.0, "150"}, {2.0, "2"}, {0.5, "0.5"}, {12.25, "12.25"}, {0.1, "0.1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPrintMeasure(c.value), c.text);
        EXPECT_DOUBLE_EQ(ReadPrintMeasure(FormatPrintMeasure(c.value), 0.0), c.value);
    }
}
