#include "TupleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerrainGrid.h"

namespace {

TEST(ReadTupleList, EveryLabelKind) {
    const struct {
        const char* tuple;
        float expected;
    } cases[] = {
        {"地表面,123.45", static_cast<float>(123.45 * 0.001)},
        {"表層面,7.5", static_cast<float>(7.5 * 0.001)},
        {"内水面,2.25", static_cast<float>(2.25 * 0.001)},
        {"海水底面,-30.1", static_cast<float>(-30.1 * 0.001)},
        {"内水底面,-4", static_cast<float>(-4.0 * 0.001)},
        {"海水面,0.00", kNoHeightKm},  // the sea, whatever its value
        {"海水面,-9999.", kNoHeightKm},
        {"海水面,3.5", kNoHeightKm},
        {"海水面,1e9", kNoHeightKm},
        {"データなし,-9999.", kDataGapKm},  // no data, whatever its value
        {"データなし,12.0", kDataGapKm},
        {"データなし,1e9", kDataGapKm},
        {"その他,12.0", static_cast<float>(12.0 * 0.001)},  // measured ground
        {"その他,0.00", 0.0f},
        {"その他,-9999.00", kDataGapKm},
        {"地表面,-9999", kDataGapKm},  // -9999 is no data whatever the label
        {"表層面,-9999.0", kDataGapKm},
        {"未知の面,-9999.", kDataGapKm},
        {"内水面,-9999.", kWaterGapKm},  // inland water without a height, to be filled
        {"未知の面,55.5", static_cast<float>(55.5 * 0.001)},  // an unknown label is a height
        {",55.5", static_cast<float>(55.5 * 0.001)},          // so is an empty one
        {"地表面,-9998.9", static_cast<float>(-9998.9 * 0.001)},
        {"地表面,3776.123", static_cast<float>(3776.123 * 0.001)},
        {"地表面,100000", 100.0f},  // the plausible range's ends are heights
        {"海水底面,-1e5", -100.0f},
        {"地表面,1.5e2", static_cast<float>(150.0 * 0.001)},
        {"地表面,+2", static_cast<float>(2.0 * 0.001)},
        {"地表面,.5", static_cast<float>(0.5 * 0.001)},
        {"地表面,0.1234567890123456789", static_cast<float>(0.1234567890123456789 * 0.001)},
    };
    for (const auto& c : cases) {
        for (TupleText form : {TupleText::Parsed, TupleText::RawUtf8}) {
            std::vector<float> heights;
            const TupleListResult result = ReadTupleList(c.tuple, form, 10, heights);
            ASSERT_EQ(result.status, TupleListStatus::Read) << c.tuple;
            ASSERT_EQ(heights.size(), 1u) << c.tuple;
            EXPECT_EQ(heights[0], c.expected) << c.tuple;
        }
    }
}

TEST(ReadTupleList, TuplesAreSeparatedByAnyWhiteSpace) {
    std::vector<float> heights;
    const std::string text = "\r\n地表面,1.00\r\n地表面,2.00\n\t 表層面,3.00 海水面,0\r\n\r\n";
    ASSERT_EQ(ReadTupleList(text, TupleText::RawUtf8, 10, heights).status, TupleListStatus::Read);
    EXPECT_EQ(heights, (std::vector<float>{0.001f, 0.002f, 0.003f, kNoHeightKm}));
    heights.clear();
    ASSERT_EQ(ReadTupleList(" \r\n ", TupleText::RawUtf8, 10, heights).status,
              TupleListStatus::Read);
    EXPECT_TRUE(heights.empty());
}

TEST(ReadTupleList, FaultsNameTheTuple) {
    const struct {
        const char* text;
        TupleListStatus status;
        std::size_t offset;
        const char* tuple;
    } cases[] = {
        {"地表面,1\r\n地表面,abc\r\n", TupleListStatus::NotANumber, 13, "地表面,abc"},
        {"地表面,1\r\n地表面\r\n", TupleListStatus::NotANumber, 13, "地表面"},
        {"地表面,\r\n", TupleListStatus::NotANumber, 0, "地表面,"},
        {"地表面,1.2.3", TupleListStatus::NotANumber, 0, "地表面,1.2.3"},
        {"地表面,12,5", TupleListStatus::NotANumber, 0, "地表面,12,5"},
        {"地表面,inf", TupleListStatus::NotANumber, 0, "地表面,inf"},
        {"地表面,nan", TupleListStatus::NotANumber, 0, "地表面,nan"},
        {"地表面,0x10", TupleListStatus::NotANumber, 0, "地表面,0x10"},
        {"地表面,1,5", TupleListStatus::NotANumber, 0, "地表面,1,5"},
        {"地表面,-", TupleListStatus::NotANumber, 0, "地表面,-"},
        {"地表面,1e300", TupleListStatus::OutOfRange, 0, "地表面,1e300"},
        {"地表面,3.4e38", TupleListStatus::OutOfRange, 0, "地表面,3.4e38"},
        {"地表面,100000.001", TupleListStatus::OutOfRange, 0, "地表面,100000.001"},
        {"地表面,1 表層面,-100001", TupleListStatus::OutOfRange, 12, "表層面,-100001"},
        {"その他,1e6", TupleListStatus::OutOfRange, 0, "その他,1e6"},  // a height like any other
        {"a,1 a,2 a,3 a,4", TupleListStatus::TooMany, 12, "a,4"},
    };
    for (const auto& c : cases) {
        std::vector<float> heights;
        const TupleListResult result = ReadTupleList(c.text, TupleText::Parsed, 3, heights);
        EXPECT_EQ(result.status, c.status) << c.text;
        EXPECT_EQ(result.offset, c.offset) << c.text;
        EXPECT_EQ(result.tuple, c.tuple) << c.text;
    }
}

// Straight from the document's bytes, whatever the XML parser would read differently is left
// to it; plain text that is simply wrong is still a fault of its own.
TEST(ReadTupleList, RawTextLeavesMarkupToTheParser) {
    const struct {
        const char* text;
        TupleListStatus status;
    } cases[] = {
        {"地表面,1&#48;", TupleListStatus::NeedsParser},
        {"&#22320;表面,1", TupleListStatus::NeedsParser},
        {"地表面,1]]>", TupleListStatus::NeedsParser},
        {"地表\x01面,1", TupleListStatus::NeedsParser},
        {"地表\xff,1", TupleListStatus::NeedsParser},
        {"\xed\xa0\x80,1", TupleListStatus::NeedsParser},  // a surrogate
        {"\xef\xbf\xbe,1", TupleListStatus::NeedsParser},  // U+FFFE
        {"\xc0\xaf,1", TupleListStatus::NeedsParser},      // an overlong "/"
        {"地表面,1\x0b", TupleListStatus::NeedsParser},
        {"地表面,abc", TupleListStatus::NotANumber},
        {"地表面,1e999", TupleListStatus::NotANumber},
        {"\xf0\x9f\x97\xbb,1", TupleListStatus::Read},  // a character beyond 16 bits
    };
    for (const auto& c : cases) {
        std::vector<float> heights;
        EXPECT_EQ(ReadTupleList(c.text, TupleText::RawUtf8, 10, heights).status, c.status)
            << c.text;
        heights.clear();
        if (c.status == TupleListStatus::NeedsParser) continue;
        EXPECT_EQ(ReadTupleList(c.text, TupleText::Parsed, 10, heights).status, c.status) << c.text;
    }
}

// Code page 932 bytes, as older downloads hold them: labels mean what their UTF-8 spellings
// mean (表 ends in the byte of a backslash, half-width katakana take one byte each); anything
// that is not a character of the code page, and every tuple at fault, is left to the parser.
TEST(ReadTupleList, RawShiftJisReadsAsItsUtf8Spelling) {
    const struct {
        const char* text;
        TupleListStatus status;
        std::vector<float> expected;
    } cases[] = {
        {"\x92\x6e\x95\x5c\x96\xca,123.45",  // 地表面
         TupleListStatus::Read,
         {static_cast<float>(123.45 * 0.001)}},
        {"\x96\xa2\x92\x6d\x82\xcc\x96\xca,55.5",  // 未知の面: a height
         TupleListStatus::Read,
         {static_cast<float>(55.5 * 0.001)}},
        {"\xb6\xc5,7", TupleListStatus::Read, {0.007f}},                 // ｶﾅ
        {"\x92\x6e\x95\x5c\x96\xca,1\r\n\x8a\x43\x90\x85\x96\xca,0\r\n"  // 地表面, 海水面
         "\x83\x66\x81\x5b\x83\x5e\x82\xc8\x82\xb5,-9999.\r\n"           // データなし
         "\x82\xbb\x82\xcc\x91\xbc,12.0\r\n\x92\x6e\x95\x5c\x96\xca,2",  // その他, 地表面
         TupleListStatus::Read,
         {0.001f, kNoHeightKm, kDataGapKm, 0.012f, 0.002f}},
        {"\x92,1", TupleListStatus::NeedsParser, {}},                        // a lead byte alone
        {"\x85\x40,1", TupleListStatus::NeedsParser, {}},                    // an unassigned pair
        {"\xa0,1", TupleListStatus::NeedsParser, {}},                        // no character
        {"a]b,1", TupleListStatus::NeedsParser, {}},                         // a real "]"
        {"&#22320;,1", TupleListStatus::NeedsParser, {}},                    // a reference
        {"\x92\x6e\x95\x5c\x96\xca,abc", TupleListStatus::NeedsParser, {}},  // at fault
        {"a,1 a,2 a,3 a,4 a,5 a,6", TupleListStatus::NeedsParser, {}},       // too many
    };
    for (const auto& c : cases) {
        std::vector<float> heights;
        EXPECT_EQ(ReadTupleList(c.text, TupleText::RawShiftJis, 5, heights).status, c.status)
            << c.text;
        if (c.status == TupleListStatus::Read) {
            EXPECT_EQ(heights, c.expected) << c.text;
        }
    }
}

}  // namespace
