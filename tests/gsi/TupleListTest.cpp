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
        {"海水面,0.00", kNoHeightKm},
        {"データなし,-9999.", kNoHeightKm},
        {"その他,-9999.00", kNoHeightKm},
        {"その他,12.0", kNoHeightKm},
        {"地表面,-9999", kNoHeightKm},  // -9999 is no data whatever the label
        {"内水面,-9999.", kNoHeightKm},
        {"未知の面,55.5", static_cast<float>(55.5 * 0.001)},  // an unknown label is a height
        {",55.5", static_cast<float>(55.5 * 0.001)},          // so is an empty one
        {"地表面,-9998.9", static_cast<float>(-9998.9 * 0.001)},
        {"地表面,3776.123", static_cast<float>(3776.123 * 0.001)},
        {"地表面,1.5e2", static_cast<float>(150.0 * 0.001)},
        {"地表面,+2", static_cast<float>(2.0 * 0.001)},
        {"地表面,.5", static_cast<float>(0.5 * 0.001)},
        {"地表面,0.1234567890123456789", static_cast<float>(0.1234567890123456789 * 0.001)},
    };
    for (const auto& c : cases) {
        for (bool raw : {false, true}) {
            std::vector<float> heights;
            const TupleListResult result = ReadTupleList(c.tuple, raw, 10, heights);
            ASSERT_EQ(result.status, TupleListStatus::Read) << c.tuple;
            ASSERT_EQ(heights.size(), 1u) << c.tuple;
            EXPECT_EQ(heights[0], c.expected) << c.tuple;
        }
    }
}

TEST(ReadTupleList, TuplesAreSeparatedByAnyWhiteSpace) {
    std::vector<float> heights;
    const std::string text = "\r\n地表面,1.00\r\n地表面,2.00\n\t 表層面,3.00 海水面,0\r\n\r\n";
    ASSERT_EQ(ReadTupleList(text, true, 10, heights).status, TupleListStatus::Read);
    EXPECT_EQ(heights, (std::vector<float>{0.001f, 0.002f, 0.003f, kNoHeightKm}));
    heights.clear();
    ASSERT_EQ(ReadTupleList(" \r\n ", true, 10, heights).status, TupleListStatus::Read);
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
        {"a,1 a,2 a,3 a,4", TupleListStatus::TooMany, 12, "a,4"},
    };
    for (const auto& c : cases) {
        std::vector<float> heights;
        const TupleListResult result = ReadTupleList(c.text, false, 3, heights);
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
        EXPECT_EQ(ReadTupleList(c.text, true, 10, heights).status, c.status) << c.text;
        heights.clear();
        if (c.status == TupleListStatus::NeedsParser) continue;
        EXPECT_EQ(ReadTupleList(c.text, false, 10, heights).status, c.status) << c.text;
    }
}

}  // namespace
