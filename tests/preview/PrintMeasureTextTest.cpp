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

    // The clearance reads as every number field does: -1 (refused) for no number.
    const struct {
        const char* text;
        double expected;
        bool limited;
    } gaps[] = {{"0", 0.0, false},    {"0.4 mm", 0.4, false}, {"\uFF10\uFF0E\uFF14", 0.4, false},
                {"-1", 0.0, true},    {"250", 100.0, true},   {"none", -1.0, false},
                {"0,4", -1.0, false}, {"", -1.0, false}};
    for (const auto& c : gaps) {
        const FieldReading reading = ReadTileGap(c.text);
        if (c.expected < 0.0) {
            EXPECT_EQ(reading.kind, FieldReading::Kind::Refused) << c.text;
            continue;
        }
        ASSERT_EQ(reading.kind, FieldReading::Kind::Number) << c.text;
        EXPECT_DOUBLE_EQ(reading.value, c.expected) << c.text;
        EXPECT_EQ(reading.limited, c.limited) << c.text;
    }
}
