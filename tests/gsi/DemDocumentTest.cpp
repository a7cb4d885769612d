#include "DemDocument.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "GsiTestFiles.h"

namespace {

constexpr const char* kHead = "FG-GML-5238-74-00-DEM5A-head.xml";
constexpr const char* kHeadShiftJis = "FG-GML-5238-74-00-DEM5A-head-sjis.xml";
constexpr const char* kOneTuple = "FG-GML-3624-30-98-DEM5B-20170202.xml";

// The heights of a document's tuple lines, read here line by line as a check on the reader:
// "label,value" with the value in metres.
std::vector<float> HeightsOfLines(const std::string& document) {
    std::vector<float> heights;
    std::size_t begin = document.find("<gml:tupleList>");
    const std::size_t end = document.find("</gml:tupleList>");
    begin = document.find('\n', begin) + 1;
    while (begin < end) {
        const std::size_t lineEnd = document.find('\n', begin);
        const std::string line = document.substr(begin, lineEnd - begin);
        begin = lineEnd + 1;
        const std::size_t comma = line.find(',');
        double metres = 0;
        const char* last = line.data() + line.size() - (line.back() == '\r' ? 1 : 0);
        EXPECT_EQ(std::from_chars(line.data() + comma + 1, last, metres).ptr, last) << line;
        const std::string label = line.substr(0, comma);
        heights.push_back(metres == -9999.0 ? kNoHeightKm : static_cast<float>(metres / 1000));
    }
    return heights;
}

DemDocumentResult Read(const std::string& bytes, std::vector<DemTile>& tiles) {
    return ReadDemDocument(bytes, tiles);
}

TEST(ReadDemDocument, RealTileAtFullResolution) {
    const std::string document = ReadTestData(kHead);
    std::vector<DemTile> tiles;
    const DemDocumentResult result = Read(document, tiles);
    ASSERT_EQ(result.kind, DemDocumentKind::Dem) << result.reason;
    ASSERT_EQ(tiles.size(), 1u);
    const DemTile& tile = tiles[0];
    EXPECT_EQ(tile.type, "5mメッシュ（標高）");
    EXPECT_EQ(tile.meshCode, "52387400");
    EXPECT_EQ(tile.cols, 225);
    EXPECT_EQ(tile.rows, 150);
    EXPECT_EQ(tile.start, 0);
    // The first three rows of the real tile, 内水面 points at -9999. among them.
    const std::vector<float> expected = HeightsOfLines(document);
    ASSERT_EQ(expected.size(), 675u);
    EXPECT_EQ(tile.heights, expected);
    EXPECT_EQ(tile.heights[0], static_cast<float>(145.30 / 1000));
    EXPECT_EQ(tile.heights[226], kNoHeightKm);  // the first 内水面 point
}

TEST(ReadDemDocument, RealTileWithAStartPointAndOneTuple) {
    std::vector<DemTile> tiles;
    const DemDocumentResult result = Read(ReadTestData(kOneTuple), tiles);
    ASSERT_EQ(result.kind, DemDocumentKind::Dem) << result.reason;
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].type, "5mメッシュ（数値地形）");
    EXPECT_EQ(tiles[0].meshCode, "36243098");
    EXPECT_EQ(tiles[0].start, 94 * 225 + 1);  // startPoint "1 94"
    EXPECT_EQ(tiles[0].heights, std::vector<float>{0.0f});
}

// The Shift_JIS document is the UTF-8 one converted by iconv, with its declaration changed.
TEST(ReadDemDocument, ShiftJisReadsAsItsUtf8Original) {
    std::vector<DemTile> utf8;
    std::vector<DemTile> shiftJis;
    ASSERT_EQ(Read(ReadTestData(kHead), utf8).kind, DemDocumentKind::Dem);
    const DemDocumentResult result = Read(ReadTestData(kHeadShiftJis), shiftJis);
    ASSERT_EQ(result.kind, DemDocumentKind::Dem) << result.reason;
    ASSERT_EQ(shiftJis.size(), 1u);
    EXPECT_EQ(shiftJis[0].type, utf8[0].type);
    EXPECT_EQ(shiftJis[0].meshCode, utf8[0].meshCode);
    EXPECT_EQ(shiftJis[0].heights, utf8[0].heights);
}

// However the text arrives (a byte order mark, LF only, a reference the parser must resolve, a
// decoy list in a comment, blanks in tags, UTF-16), the same heights come out.
TEST(ReadDemDocument, SpellingsOfOneDocument) {
    DemXmlParts parts;
    parts.tuples = "地表面,10.5\r\n内水面,-9999.\r\n表層面,12.25\r\n";
    const std::string plain = DemXml(parts);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string lf;
    for (char c : plain) {
        if (c != '\r') lf += c;
    }
    const std::string utf16 = replaced("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    const std::string spellings[] = {
        "\xEF\xBB\xBF" + plain,
        lf,
        replaced("地表面,10.5", "地表面,1&#48;.5"),
        replaced("地表面,10.5", "<![CDATA[地表面,10.5]]>"),
        replaced("<gml:rangeSet>",
                 "<!-- <gml:tupleList>地表面,1</gml:tupleList> --><gml:rangeSet>"),
        replaced("<DEM gml:id", "<DEM  gml:id"),
        replaced("</gml:tupleList>", "</gml:tupleList  >"),
        replaced("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\"?>"),
        Utf16(utf16, false, true),
        Utf16(utf16, true, true),
        Utf16(utf16, false, false),
    };
    for (const std::string& text : spellings) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(text, tiles);
        ASSERT_EQ(result.kind, DemDocumentKind::Dem) << result.reason << "\n" << text;
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].heights,
                  (std::vector<float>{static_cast<float>(10.5 / 1000), kNoHeightKm,
                                      static_cast<float>(12.25 / 1000)}))
            << text;
    }
}

TEST(ReadDemDocument, StartPointAndAnEarlyEnd) {
    DemXmlParts parts;
    parts.startX = 3;
    parts.startY = 1;
    parts.tuples = LandTuples(5, 1, 1);  // 3 1 to 3 2: the last row stays empty
    std::vector<DemTile> tiles;
    ASSERT_EQ(Read(DemXml(parts), tiles).kind, DemDocumentKind::Dem);
    EXPECT_EQ(tiles[0].start, 1 * 4 + 3);
    EXPECT_EQ(tiles[0].heights.size(), 5u);

    // Exactly filling the grid from the startPoint is fine; one more is not.
    parts.tuples = LandTuples(12 - 7, 1, 1);
    tiles.clear();
    EXPECT_EQ(Read(DemXml(parts), tiles).kind, DemDocumentKind::Dem);
    parts.tuples = LandTuples(12 - 7 + 1, 1, 1);
    tiles.clear();
    const DemDocumentResult result = Read(DemXml(parts), tiles);
    EXPECT_EQ(result.kind, DemDocumentKind::Refused);
    EXPECT_EQ(result.reason,
              "the DEM of mesh 52387400: the tuple list holds more heights than the grid has "
              "cells after its startPoint");
    EXPECT_TRUE(tiles.empty());
}

TEST(ReadDemDocument, Refusals) {
    DemXmlParts good;
    good.tuples = LandTuples(3, 1, 1);
    const std::string plain = DemXml(good);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string document;
        DemDocumentKind kind;
        std::string reason;
    } cases[] = {
        {replaced("</mesh>", "</mseh>"), DemDocumentKind::Refused,
         "not well-formed XML (line 6: mismatched tag)"},
        {plain.substr(0, plain.size() / 2), DemDocumentKind::Refused,
         "not well-formed XML (line 12: unclosed token)"},
        {replaced("地表面,2.00", "地表面,2,00"), DemDocumentKind::Refused,
         "line 18: \"地表面,2,00\" is not a label and a number"},
        {replaced("地表面,3.00", "地表面,three"), DemDocumentKind::Refused,
         "line 19: \"地表面,three\" is not a label and a number"},
        {replaced("地表面,3.00", "地&#x8868;面,x"), DemDocumentKind::Refused,
         "line 19: \"地表面,x\" is not a label and a number"},
        {replaced("地表面,1.00", "地表面,1e42"), DemDocumentKind::Refused,
         "line 17: the height in \"地表面,1e42\" is out of range"},
        {replaced("<mesh>52387400</mesh>", ""), DemDocumentKind::Refused,
         "a DEM without its mesh code"},
        {replaced("<gml:high>3 2</gml:high>", "<gml:high>3</gml:high>"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 has no readable grid envelope (gml:low, gml:high)"},
        {replaced("+x-y", "+y-x"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 stores its cells in the order \"+y-x\", not \"+x-y\""},
        {replaced("<gml:startPoint>0 0", "<gml:startPoint>4 0"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 has its startPoint outside its grid"},
        {replaced("<gml:high>3 2", "<gml:high>99999 9999"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 has 1000000000 cells, more than 100 million"},
        {replaced("encoding=\"UTF-8\"", "encoding=\"EUC-JP\""), DemDocumentKind::Refused,
         "not well-formed XML (line 1: unknown encoding)"},
        {"<?xml version=\"1.0\"?>\r\n<html><body/></html>\r\n", DemDocumentKind::NotFgd,
         "not a 基盤地図情報 document (its root is not Dataset)"},
        // The 基本項目 package: the same root, other features.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\r\n"
         "<BldA><type>普通建物</type></BldA>\r\n</Dataset>\r\n",
         DemDocumentKind::OtherFgd,
         "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) "
         "but another package, such as 基本項目"},
    };
    for (const auto& c : cases) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(c.document, tiles);
        EXPECT_EQ(result.kind, c.kind) << c.document;
        EXPECT_EQ(result.reason, c.reason) << c.document;
        EXPECT_TRUE(tiles.empty());
    }
}

}  // namespace
