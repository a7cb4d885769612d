/*
 * Runs typed text for a print size, a tile layout and a tile gap through their readers, and checks
 * what is taken, the resulting number and whether it was moved to a limit. Sizes and gaps come
 * back as a FieldReading, whose kind the table loops test before they look at its value; tile
 * counts come back as a TilesReading with its own read flag. The size and tile formatters are
 * checked by exact text and by feeding their output to the matching reader.
 */
#include "PrintMeasureText.h"

#include <gtest/gtest.h>

TEST(PrintMeasureText, FieldsReadAsTheConverterLimitsItsOptions) {
    struct Case {
        const char* text;
        bool taken;
        double expected;
        bool limited;
    };
    // Limiting and refusing are separate outcomes: "0.05" is a number below the range, so it
    // becomes 0.1 with limited set, while "12 cm" gives no number at all rather than 12.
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
        // Compares both ways, so text marked as not taken fails if it reads as a Number. Which
        // other kind it gets is left open here.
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
    // Read, limited, or refused rather than read in part.
    const struct {
        const char* text;
        bool read;
        bool limited;
        // Each count is held to 1 to 100 on its own, so "500x2" gives 100 by 2. The count
        // 99999999999 does not fit an int32_t, yet must still end at 100 instead of wrapping.
        // Refused text must leave both counts at 1, which the loop checks too.
        int32_t cols, rows;
    } tiles[] = {
        {"2x2", true, false, 2, 2},     {"4 × 3", true, false, 4, 3},  // as shown
        {"２ｘ５", true, false, 2, 5},  {" 1X1 ", true, false, 1, 1},  // as typed
        {"0x4", true, true, 1, 4},      {"500x2", true, true, 100, 2},
        {"007x02", true, false, 7, 2},  {"99999999999x1", true, true, 100, 1},
        {"5", false, false, 1, 1},      {"x3", false, false, 1, 1},
        {"", false, false, 1, 1},       {"2.5x2", false, false, 1, 1},
        {"2x2x2", false, false, 1, 1},  {"-1x2", false, false, 1, 1},
        {"2x2 mm", false, false, 1, 1},
    };
    for (const auto& c : tiles) {
        SCOPED_TRACE(c.text);
        const TilesReading reading = ReadTiles(c.text);
        EXPECT_EQ(reading.read, c.read);
        EXPECT_EQ(reading.limited, c.limited);
        EXPECT_EQ(reading.cols, c.cols);
        EXPECT_EQ(reading.rows, c.rows);
    }
    EXPECT_EQ(FormatTiles(4, 3), "4 × 3");
    const TilesReading back = ReadTiles(FormatTiles(17, 1));
    EXPECT_TRUE(back.read);
    EXPECT_EQ(std::make_pair(back.cols, back.rows), std::make_pair(17, 1));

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
        // A negative expectation can mark refusal because accepted gaps start at 0: the text "-1"
        // is itself a number and is raised to 0 with limited set.
        if (c.expected < 0.0) {
            EXPECT_EQ(reading.kind, FieldReading::Kind::Refused) << c.text;
            continue;
        }
        ASSERT_EQ(reading.kind, FieldReading::Kind::Number) << c.text;
        EXPECT_DOUBLE_EQ(reading.value, c.expected) << c.text;
        EXPECT_EQ(reading.limited, c.limited) << c.text;
    }
}
