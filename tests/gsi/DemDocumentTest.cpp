/*
 * Feeds whole elevation documents to ReadDemDocument and leading pieces of them to ReadDemHead,
 * then compares the verdict, the tile and the exact wording of the reason with what is expected.
 * The input is either a stored real document or a small one built from DemXmlParts, usually turned
 * into a case by replacing one piece of its text. Heights go into a caller's vector of DemTile,
 * which a refusal must leave empty. Because reasons quote line numbers, sizes and limits, a change
 * to the reader's wording or to the layout that DemXml writes shows up here as a failure.
 */
#include "DemDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"

namespace {

constexpr const char* kHead = "FG-GML-5238-74-00-DEM5A-head.xml";
constexpr const char* kHeadShiftJis = "FG-GML-5238-74-00-DEM5A-head-sjis.xml";
constexpr const char* kOneTuple = "FG-GML-3624-30-98-DEM5B-20170202.xml";

// The heights of a document's tuple lines, read here line by line as a check on the reader:
// "label,value" with the value in metres, -9999 marking a gap (inland water under 内水面).
std::vector<float> HeightsOfLines(const std::string& document) {
    // Works on UTF-8 text with one tuple to a line and the closing tag at the start of its own
    // line: the loop stops when begin lands exactly on that tag.
    std::vector<float> heights;
    std::size_t begin = document.find("<gml:tupleList>");
    const std::size_t end = document.find("</gml:tupleList>");
    // Skips the remainder of the line holding the opening tag, so the first line read is the first
    // tuple.
    begin = document.find('\n', begin) + 1;
    while (begin < end) {
        const std::size_t lineEnd = document.find('\n', begin);
        const std::string line = document.substr(begin, lineEnd - begin);
        begin = lineEnd + 1;
        const std::size_t comma = line.find(',');
        double metres = 0;
        // A CR left over from CR LF is not part of the number. With it cut off, from_chars must
        // stop exactly at last, which proves that the whole value was a number; "-9999." passes
        // because a trailing point belongs to it.
        const char* last = line.data() + line.size() - (line.back() == '\r' ? 1 : 0);
        EXPECT_EQ(std::from_chars(line.data() + comma + 1, last, metres).ptr, last) << line;
        const std::string label = line.substr(0, comma);
        const float gap = label == "内水面" ? kWaterGapKm : kDataGapKm;
        // Divides as double and narrows once at the end. The tests compare heights for exact
        // equality, so a different order of rounding could differ in the last bit.
        heights.push_back(metres == -9999.0 ? gap : static_cast<float>(metres / 1000));
    }
    return heights;
}

// Hands tiles on as it stands, so a test that reuses one vector clears it between reads; otherwise
// a tile from the read before would defeat the check that a refusal leaves none.
DemDocumentResult Read(const std::string& bytes, std::vector<DemTile>& tiles) {
    return ReadDemDocument(bytes, tiles);
}

// Compares the reader with HeightsOfLines, a second and much simpler parser, over the whole list,
// then pins two heights by hand in case both parsers went wrong in the same way.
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
    // Three rows of 225 points. This also guards the comparison below: had HeightsOfLines found
    // nothing, two empty lists would agree.
    ASSERT_EQ(expected.size(), 675u);
    EXPECT_EQ(tile.heights, expected);
    EXPECT_EQ(tile.heights[0], static_cast<float>(145.30 / 1000));
    // Heights run row by row from the north-west corner on, so with start 0 index 226 is row 1,
    // column 1 (1 * 225 + 1).
    EXPECT_EQ(tile.heights[226], kWaterGapKm);  // the first 内水面 point
}

TEST(ReadDemDocument, RealTileWithAStartPointAndOneTuple) {
    std::vector<DemTile> tiles;
    const DemDocumentResult result = Read(ReadTestData(kOneTuple), tiles);
    ASSERT_EQ(result.kind, DemDocumentKind::Dem) << result.reason;
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].type, "5mメッシュ（数値地形）");
    EXPECT_EQ(tiles[0].meshCode, "36243098");
    // startPoint gives the column first and then the row, so the index is 94 * 225 + 1 = 21151;
    // swapping the two would give 1 * 225 + 94 = 319.
    EXPECT_EQ(tiles[0].start, 94 * 225 + 1);  // startPoint "1 94"
    // heights holds just the points listed, not a padded grid: one value here although the tile
    // has 33750 cells. Whoever places them has to add start.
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
    // Covers the labels as well as the numbers: a 内水面 that was not recognised in its Shift_JIS
    // bytes would turn a water gap into another value.
    EXPECT_EQ(shiftJis[0].heights, utf8[0].heights);
}

// However the text arrives (a byte order mark, LF only, a reference the parser must resolve, a
// decoy list in a comment, blanks in tags, UTF-16), the same heights come out.
TEST(ReadDemDocument, SpellingsOfOneDocument) {
    DemXmlParts parts;
    // One land height, one water gap and one height under another label, so that each spelling has
    // to carry both the numbers and the label that decides the kind of gap.
    parts.tuples = "地表面,10.5\r\n内水面,-9999.\r\n表層面,12.25\r\n";
    const std::string plain = DemXml(parts);
    // Changes the first occurrence only. A from that is not in the text makes replace throw
    // std::out_of_range, so a pattern that no longer matches what DemXml writes fails the test
    // instead of quietly testing the unchanged document.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string lf;
    for (char c : plain) {
        if (c != '\r') lf += c;
    }
    // The declaration is changed before the text is converted, so that the encoding it names
    // agrees with the bytes that Utf16 produces.
    const std::string utf16 = replaced("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    // &#48; is the digit 0, so "1&#48;.5" must read as 10.5, not 1.5. The decoy list in the
    // comment holds a height of 1, which would show if the list were found by a plain text search.
    // Without an encoding in its declaration, XML without a byte order mark is UTF-8.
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
                  (std::vector<float>{static_cast<float>(10.5 / 1000), kWaterGapKm,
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
    // The grid is 4 columns by 3 rows, so startPoint 3 1 is cell 7 of 12.
    EXPECT_EQ(tiles[0].start, 1 * 4 + 3);
    EXPECT_EQ(tiles[0].heights.size(), 5u);

    // Exactly filling the grid from the startPoint is fine; one more is not.
    parts.tuples = LandTuples(12 - 7, 1, 1);
    tiles.clear();
    EXPECT_EQ(Read(DemXml(parts), tiles).kind, DemDocumentKind::Dem);
    // Of the 12 cells 7 lie before the startPoint, which leaves 5, cells 7 to 11. A sixth height
    // would land on cell 12, one past the end, although 6 is well below the size of the grid: the
    // limit has to count from start.
    parts.tuples = LandTuples(12 - 7 + 1, 1, 1);
    tiles.clear();
    const DemDocumentResult result = Read(DemXml(parts), tiles);
    EXPECT_EQ(result.kind, DemDocumentKind::Refused);
    EXPECT_EQ(result.reason,
              "the DEM of mesh 52387400: the tuple list holds more heights than the grid has "
              "cells after its startPoint");
    // The heights before the surplus one were fine, yet no partly read tile may reach the caller.
    EXPECT_TRUE(tiles.empty());
}

// Each case spoils one thing in a document that otherwise reads, so the reason can come from that
// one fault. The kind matters as much as the reason: it separates a damaged DEM (Refused) from a
// foreign document (NotFgd) and from a sister package without heights (OtherFgd).
TEST(ReadDemDocument, Refusals) {
    DemXmlParts good;
    good.tuples = LandTuples(3, 1, 1);
    const std::string plain = DemXml(good);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    DemXmlParts oneMetreFirstMesh;
    oneMetreFirstMesh.type = "1mメッシュ（標高）";
    oneMetreFirstMesh.meshCode = "5238";
    // 20000 by 10000 fits within what 1 m spacing allows over this mesh, so the check of size
    // against type and mesh lets it pass and the limit on the number of cells has to catch its 200
    // million.
    oneMetreFirstMesh.cols = 20000;
    oneMetreFirstMesh.rows = 10000;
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
         "line 17: the height in \"地表面,1e42\" lies beyond 100 km of sea level"},
        {replaced("地表面,3.00", "地表面,-3.4e38"), DemDocumentKind::Refused,
         "line 19: the height in \"地表面,-3.4e38\" lies beyond 100 km of sea level"},
        {replaced("<mesh>52387400</mesh>", ""), DemDocumentKind::Refused,
         "a DEM without its mesh code"},
        {replaced("<gml:high>3 2</gml:high>", "<gml:high>3</gml:high>"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 has no readable grid envelope (gml:low, gml:high)"},
        {replaced("+x-y", "+y-x"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 stores its cells in the order \"+y-x\", not \"+x-y\""},
        {replaced("<gml:startPoint>0 0", "<gml:startPoint>4 0"), DemDocumentKind::Refused,
         "the DEM of mesh 52387400 has its startPoint outside its grid"},
        {replaced("<mesh>52387400", "<mesh>5238740"), DemDocumentKind::Refused,
         "\"5238740\" is not a mesh code"},
        {replaced("<mesh>52387400",
                  "<mesh>52\xC2\x9B"
                  "2J"),
         DemDocumentKind::Refused, "\"52\\u009B2J\" is not a mesh code"},
        // A 1 m type over a 1st mesh could have 90000 x 60000 points; no grid may have that.
        {DemXml(oneMetreFirstMesh), DemDocumentKind::Refused,
         "the DEM of mesh 5238 has 200000000 cells, more than 100 million"},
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
    // A fresh vector for each case, so that a tile left behind by one cannot be mistaken for the
    // result of the next.
    for (const auto& c : cases) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(c.document, tiles);
        EXPECT_EQ(result.kind, c.kind) << c.document;
        EXPECT_EQ(result.reason, c.reason) << c.document;
        EXPECT_TRUE(tiles.empty());
    }
}

// A tile's grid is what its type's spacing gives over its mesh: each kind GSI ships at its
// full size is read, one point more either way is refused before its list is read, and so
// are the claims of a few hundred bytes for billions of points.
TEST(ReadDemDocument, GridSizeFollowsTypeAndMesh) {
    const std::string five = "5mメッシュ（標高）";
    const std::string ten = "10mメッシュ（標高）";
    const std::string one = "1mメッシュ（標高）";
    // The largest size is the mesh's extent divided by the spacing. An eight-digit mesh spans 45"
    // by 30": 225 x 150 at 0.2", 1125 x 750 at 0.04". A six-digit one spans ten times that each
    // way: 1125 x 750 at 0.4". Where it does not divide evenly the count rounds up: 45 / 0.4 =
    // 112.5 gives 113 columns, so 114 is the first refused. 10000x10000 and 100000000x1 are
    // exactly 100 million cells, not more, so the limit on cells alone would let them through.
    // 1126x1 shows that each side is judged by itself, not the product.
    const struct {
        std::string type;
        std::string meshCode;
        int cols;
        int rows;
        std::string reason;  // empty: read
    } cases[] = {
        {five, "52387400", 225, 150, ""},
        {"5mメッシュ（数値地形）", "36243098", 225, 150, ""},
        {ten, "392676", 1125, 750, ""},
        {"10mメッシュ（火山標高）", "392676", 1125, 750, ""},
        {one, "53394611", 1125, 750, ""},
        {five, "523874", 2250, 1500, ""},  // a 5 m type over a 2nd mesh
        {"", "52387400", 1125, 750, ""},   // a type not known: at most the largest tile
        {five, "52387400", 226, 150,
         "the DEM of mesh 52387400 claims 226x150 points, more than a 5mメッシュ（標高） tile "
         "has over its mesh (225x150 at 0.2\")"},
        {five, "52387400", 225, 151,
         "the DEM of mesh 52387400 claims 225x151 points, more than a 5mメッシュ（標高） tile "
         "has over its mesh (225x150 at 0.2\")"},
        {ten, "392676", 1126, 750,
         "the DEM of mesh 392676 claims 1126x750 points, more than a 10mメッシュ（標高） tile "
         "has over its mesh (1125x750 at 0.4\")"},
        {ten, "39267600", 114, 75,
         "the DEM of mesh 39267600 claims 114x75 points, more than a 10mメッシュ（標高） tile "
         "has over its mesh (113x75 at 0.4\")"},
        {one, "53394611", 1125, 751,
         "the DEM of mesh 53394611 claims 1125x751 points, more than a 1mメッシュ（標高） tile "
         "has over its mesh (1125x750 at 0.04\")"},
        {five, "52387400", 10000, 10000,
         "the DEM of mesh 52387400 claims 10000x10000 points, more than a 5mメッシュ（標高） "
         "tile has over its mesh (225x150 at 0.2\")"},
        {five, "52387400", 100000000, 1,
         "the DEM of mesh 52387400 claims 100000000x1 points, more than a 5mメッシュ（標高） "
         "tile has over its mesh (225x150 at 0.2\")"},
        {"1\xC2\x85"
         "5m\xC2\x9B"
         "2J",
         "5238", 1126, 1,
         "the DEM of mesh 5238 claims 1126x1 points, more than a tile of a type not known "
         "(\"1\\u00855m\\u009B2J\") may have (1125x750)"},
    };
    for (const auto& c : cases) {
        DemXmlParts parts;
        parts.type = c.type;
        parts.meshCode = c.meshCode;
        parts.cols = c.cols;
        parts.rows = c.rows;
        // Three heights whatever size is claimed: the size comes from the envelope, and a list
        // shorter than the grid is accepted, so even the largest case stays a small document.
        parts.tuples = LandTuples(3, 1, 1);
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(DemXml(parts), tiles);
        // A document that reads leaves the reason empty, so this one comparison serves accepted
        // and refused cases alike.
        EXPECT_EQ(result.reason, c.reason) << c.type << " " << c.meshCode;
        if (c.reason.empty()) {
            ASSERT_EQ(tiles.size(), 1u);
            EXPECT_EQ(tiles[0].cols, c.cols);
            EXPECT_EQ(tiles[0].rows, c.rows);
        } else {
            EXPECT_TRUE(tiles.empty());
        }
    }
    // The real tiles at hand have the size of their kind.
    for (const char* name : {kHead, kOneTuple}) {
        std::vector<DemTile> tiles;
        ASSERT_EQ(Read(ReadTestData(name), tiles).kind, DemDocumentKind::Dem) << name;
        EXPECT_EQ(tiles[0].cols, 225);
        EXPECT_EQ(tiles[0].rows, 150);
    }
}

// No download declares a document type: a declaration is refused where it stands, so that an
// entity it declares can neither be read from disk nor vanish from the text unsaid.
TEST(ReadDemDocument, DocumentTypeDeclarationsAreRefused) {
    DemXmlParts parts;
    // Were the reference dropped silently, "1&x;0" would read as 10, a believable height; that is
    // the outcome the refusal prevents.
    parts.tuples = "地表面,1&x;0\r\n";
    const std::string plain = DemXml(parts);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // The cases put text between the declaration and the rest by cutting off this many characters,
    // so the document has to begin with exactly this declaration.
    ASSERT_EQ(plain.compare(0, declaration.size(), declaration), 0);
    const std::string body = plain.substr(declaration.size());
    // Entities nested in entities: x is ten times b, b ten times a, and a ten characters, so one
    // reference grows to 1000 characters. Each further level would multiply that by ten.
    const std::string laughs =
        "<!DOCTYPE Dataset [\r\n<!ENTITY a \"aaaaaaaaaa\">\r\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\r\n"
        "<!ENTITY x \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\r\n]>\r\n";
    // The line reported is where the declaration starts: 2 right after the XML declaration, 4
    // after two blank lines more, and 1 where the XML declaration is left out.
    const struct {
        std::string document;
        std::string reason;
    } cases[] = {
        {declaration + "<!DOCTYPE Dataset [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\r\n" + body,
         "line 2: a document type declaration (<!DOCTYPE>), which 基盤地図情報 documents never "
         "have"},
        {declaration + "\r\n\r\n" + laughs + body,
         "line 4: a document type declaration (<!DOCTYPE>), which 基盤地図情報 documents never "
         "have"},
        {"<!DOCTYPE Dataset SYSTEM \"FGD_GMLSchema.dtd\">" + body,
         "line 1: a document type declaration (<!DOCTYPE>), which 基盤地図情報 documents never "
         "have"},
    };
    for (const auto& c : cases) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(c.document, tiles);
        EXPECT_EQ(result.kind, DemDocumentKind::Refused);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(tiles.empty());
        // The head is judged separately from the whole document, so it has to refuse the
        // declaration too, and in the same words.
        EXPECT_EQ(ReadDemHead(c.document, true).reason, c.reason);
    }
}

// A field other than the tuple list holds a few dozen bytes in every real document; one that
// goes on for more than 4 KiB is refused as it arrives, wherever it stands.
TEST(ReadDemDocument, LongFieldsAreRefused) {
    DemXmlParts parts;
    parts.tuples = LandTuples(3, 1, 1);
    const std::string plain = DemXml(parts);
    // Blanks count towards the limit like any other text, although they carry no value: it bounds
    // what is collected, not what is left after trimming.
    const std::string blanks(5000, ' ');
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        std::string document;
        std::string reason;
    } cases[] = {
        {replaced("<gml:high>3 2", "<gml:high>3" + blanks + "2"),
         "line 13: gml:high holds more than 4096 bytes of text"},
        {replaced("<mesh>", "<mesh>\r\n" + blanks),
         "line 7: mesh holds more than 4096 bytes of text"},
        {replaced("<type>", "<type>" + std::string(4097, 'x')),
         "line 5: type holds more than 4096 bytes of text"},
        {replaced("<gml:low>0 0", "<gml:low>0 0" + blanks),
         "line 13: gml:low holds more than 4096 bytes of text"},
        // After the tuple list, which the parser does not see: its lines still count.
        {replaced("<gml:startPoint>0 0", "<gml:startPoint>0 0" + blanks),
         "line 24: gml:startPoint holds more than 4096 bytes of text"},
    };
    for (const auto& c : cases) {
        std::vector<DemTile> tiles;
        const DemDocumentResult result = Read(c.document, tiles);
        EXPECT_EQ(result.kind, DemDocumentKind::Refused);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_TRUE(tiles.empty());
    }
    // Exactly the limit is still a field.
    std::vector<DemTile> tiles;
    const DemDocumentResult result =
        Read(replaced("<gml:high>3 2", "<gml:high>3" + std::string(4096 - 3, ' ') + "2"), tiles);
    EXPECT_EQ(result.kind, DemDocumentKind::Dem) << result.reason;
}

// The tuple list is read past the parser, yet a fault after it names its true line, whatever
// ends the lines (CR LF, LF, CR) and however long the list.
TEST(ReadDemDocument, LinesAfterTheTupleListAreTrue) {
    for (const std::string& lineEnd : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
        DemXmlParts parts;
        parts.cols = 225;
        parts.rows = 150;
        // Fills the 225 by 150 grid completely, one line to a height, so that a miscount of lines
        // within the list would show far from the true number.
        parts.tuples = LandTuples(33750, 1, 0.01);
        std::string document = DemXml(parts);
        // 16 is the length of "</gml:DataBlock>". The misspelt tag comes after the tuple list, so
        // the parser meets the fault only once the list has been passed over.
        document.replace(document.find("</gml:DataBlock>"), 16, "</gml:DataBlok>");
        std::string ended;
        for (std::size_t k = 0; k < document.size(); ++k) {
            // A CR LF pair is replaced as a unit, and the extra ++k steps over its LF; otherwise
            // the LF would be copied as well and the CR variant would end up with CR LF again.
            if (document.compare(k, 2, "\r\n") == 0) {
                ended += lineEnd;
                ++k;
            } else {
                ended += document[k];
            }
        }
        const std::size_t fault = ended.find("</gml:DataBlok>");
        // Counts the last character of the line end, LF for CR LF and for LF, CR for CR, so a pair
        // counts once. The 1 is added because lines are numbered from 1.
        const auto line = std::count(ended.begin(), ended.begin() + fault, lineEnd.back()) + 1;
        ASSERT_EQ(line, 33750 + 18);
        std::vector<DemTile> tiles;
        EXPECT_EQ(Read(ended, tiles).reason,
                  "not well-formed XML (line " + std::to_string(line) + ": mismatched tag)");
    }
}

// The head of a document (its first DEM up to the tuple list) says what the whole document
// says of it, from the first few KB, and judges the document as the whole read would.
TEST(ReadDemHead, JudgesADocumentByItsFirstBytes) {
    const std::string real = ReadTestData(kHead);
    // The second argument says whether the bytes are the whole document. Here they break off
    // inside the tuple list, which is enough, since everything the head reports stands before it.
    const DemHead head = ReadDemHead(real.substr(0, 4096), false);
    ASSERT_EQ(head.kind, DemDocumentKind::Dem) << head.reason;
    EXPECT_FALSE(head.needsMore);
    EXPECT_EQ(head.tile.type, "5mメッシュ（標高）");
    EXPECT_EQ(head.tile.meshCode, "52387400");
    EXPECT_EQ(head.tile.cols, 225);
    EXPECT_EQ(head.tile.rows, 150);
    EXPECT_TRUE(head.tile.heights.empty());
    // 1500 bytes end before the tuple list begins, so nothing is decided yet and the caller is
    // asked to come back with more.
    EXPECT_TRUE(ReadDemHead(real.substr(0, 1500), false).needsMore);
    EXPECT_EQ(ReadDemHead(ReadTestData(kHeadShiftJis), true).tile.type, "5mメッシュ（標高）");

    DemXmlParts parts;
    parts.tuples = LandTuples(3, 1, 1);
    const std::string plain = DemXml(parts);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = plain;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Longer than the limit by itself, so whatever follows it lies beyond the bytes that a head
    // may take. It is well-formed, so the limit and not the parser has to end the search.
    const std::string comment = "<!--" + std::string(kMaxDemHeadBytes, 'x') + "-->";
    // Left without its </Dataset>, so that the cases can close it, continue it past the limit or
    // let it break off.
    const std::string basic =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\r\n"
        "<BldA><type>普通建物</type></BldA>\r\n";
    // The same unfinished text is judged by how much could still follow. basic alone needs more;
    // closed, or run past 65536 bytes without a DEM, it is OtherFgd. While more is needed the kind
    // is Refused with an empty reason, so needsMore has to be looked at before kind. The envelope
    // includes both ends, so a high of 9999 from a low of 0 claims 10000 points a side.
    const struct {
        std::string bytes;
        bool whole;
        DemDocumentKind kind;
        bool needsMore;
        std::string reason;
    } cases[] = {
        {replaced("<gml:high>3 2", "<gml:high>9999 9999"), false, DemDocumentKind::Refused, false,
         "the DEM of mesh 52387400 claims 10000x10000 points, more than a 5mメッシュ（標高） "
         "tile has over its mesh (225x150 at 0.2\")"},
        {replaced("<mesh>52387400</mesh>", ""), true, DemDocumentKind::Refused, false,
         "a DEM without its mesh code"},
        {replaced("</mesh>", "</mseh>"), false, DemDocumentKind::Refused, false,
         "not well-formed XML (line 6: mismatched tag)"},
        // Whatever follows the list is not looked at: that is the whole read's to judge.
        {replaced("</gml:DataBlock>", "</gml:DataBlok>"), true, DemDocumentKind::Dem, false, ""},
        {replaced("<gml:rangeSet>", comment + "<gml:rangeSet>"), false, DemDocumentKind::Refused,
         false,
         "the DEM of mesh 52387400 does not begin its tuple list within its first 65536 bytes"},
        {basic + "</Dataset>\r\n", true, DemDocumentKind::OtherFgd, false,
         "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) "
         "but another package, such as 基本項目"},
        {basic + comment, false, DemDocumentKind::OtherFgd, false,
         "a 基盤地図情報 document without elevation data: this is not the 数値標高モデル (DEM) "
         "but another package, such as 基本項目"},
        {basic, false, DemDocumentKind::Refused, true, ""},
        {"<?xml version=\"1.0\"?>\r\n<html>", false, DemDocumentKind::NotFgd, false,
         "not a 基盤地図情報 document (its root is not Dataset)"},
        {"<?xml version=\"1.0\"?>\r\n" + comment, false, DemDocumentKind::NotFgd, false,
         "not a 基盤地図情報 document (no root element within its first 65536 bytes)"},
    };
    for (const auto& c : cases) {
        const DemHead result = ReadDemHead(c.bytes, c.whole);
        EXPECT_EQ(result.kind, c.kind) << c.reason;
        // Checked for the refusals too: a document already found wrong must not ask for more
        // bytes, since none could change the verdict.
        EXPECT_EQ(result.needsMore, c.needsMore) << c.reason;
        EXPECT_EQ(result.reason, c.reason);
    }
}

}  // namespace
