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

TEST(PrintMeasureText, TilesAndTheirClearanceReadAsTheConverterTakesThem) {
    const std::pair<int32_t, int32_t> kept{3, 2};
    const struct {
        const char* text;
        std::pair<int32_t, int32_t> expected;
    } tiles[] = {
        {"2x2", {2, 2}}, {"4 × 3", {4, 3}}, {"２ｘ５", {2, 5}},  // as shown, typed
        {"1X1", {1, 1}}, {"0x4", {1, 4}},   {"500x2", {100, 2}},
        {"5", kept},     {"x3", kept},      {"", kept},
    };
    for (const auto& c : tiles) EXPECT_EQ(ReadTiles(c.text, kept), c.expected) << c.text;
    EXPECT_EQ(FormatTiles(4, 3), "4 × 3");
    EXPECT_EQ(ReadTiles(FormatTiles(17, 1), kept), std::make_pair(17, 1));

    const struct {
        const char* text;
        double expected;
    } gaps[] = {{"0", 0.0}, {"0.4 mm", 0.4}, {"-1", 0.0}, {"250", 100.0}, {"none", 7.0}};
    for (const auto& c : gaps) EXPECT_DOUBLE_EQ(ReadTileGap(c.text, 7.0), c.expected) << c.text;
}
