// Inputs made to cost far more than they hold: each is refused (or read) with a clear message
// at a cost that follows its real data, measured as the most bytes held at once through the
// replaced allocation functions (AllocationControl.h). Each fixture is generated here, a few
// KB of archive standing for what would unpack to gigabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AllocationControl.h"
#include "DemInputs.h"
#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TileJoin.h"
#include "ZipArchive.h"

namespace {

class HostileInputs : public ::testing::Test {};

constexpr std::size_t kMiB = std::size_t{1} << 20;

// What CollectDemTiles says of bytes, and the most memory it held at once meanwhile.
struct Collected {
    std::string reason;
    std::size_t peak = 0;
    std::vector<DemTile> tiles;
};
Collected Collect(const std::string& bytes) {
    Collected collected;
    TakePeakHeldBytes();
    collected.reason = CollectDemTiles(bytes, collected.tiles).text;
    collected.peak = TakePeakHeldBytes();
    return collected;
}

// A DEM5A document of mesh 52387400 cut at its tuple list's text: a generated member goes on
// from there.
std::string HeadUpToTuples() {
    DemXmlParts parts;
    parts.cols = 225;
    parts.rows = 150;
    parts.tuples = "@";
    const std::string document = DemXml(parts);
    return document.substr(0, document.find('@'));
}

// Claims of billions of points in a few hundred bytes are refused before a point is kept.
TEST_F(HostileInputs, GridClaimsCostNothing) {
    DemXmlParts parts;
    parts.tuples = LandTuples(3, 1, 1);
    const std::string plain = DemXml(parts);
    const struct {
        std::string high;
        std::string reason;
    } cases[] = {
        {"9999 9999",
         "the DEM of mesh 52387400 claims 10000x10000 points, more than a 5mメッシュ（標高） tile "
         "has over its mesh (225x150 at 0.2\")"},
        {"99999999 0",
         "the DEM of mesh 52387400 claims 100000000x1 points, more than a 5mメッシュ（標高） "
         "tile has over its mesh (225x150 at 0.2\")"},
    };
    for (const auto& c : cases) {
        std::string document = plain;
        document.replace(document.find("3 2</gml:high>"), 3, c.high);
        ASSERT_LT(document.size(), 1500u);
        for (const std::string& input : {document, ZipBytes({{"claim.xml", document}})}) {
            const Collected collected = Collect(input);
            EXPECT_EQ(collected.reason, (input == document ? "" : "claim.xml: ") + c.reason);
            EXPECT_TRUE(collected.tiles.empty());
            EXPECT_LT(collected.peak, kMiB);
        }
    }
}

// Blanks without end in a field: refused a few KB into the member's head; the rest is never
// unpacked.
TEST_F(HostileInputs, EndlessFieldStopsInTheHead) {
    std::string head = HeadUpToTuples();
    head = head.substr(0, head.find("<gml:high>") + 10);
    GeneratedMember member;
    member.name = "FG-GML-5238-74-00-DEM5A-20161001.xml";
    member.head = head;
    member.fillBytes = 4 * kMiB;
    member.tail = "224 149</gml:high>";
    const std::string zip = GeneratedZip({member});
    ASSERT_LT(zip.size(), 512 * 1024u);
    const Collected collected = Collect(zip);
    EXPECT_EQ(collected.reason,
              "FG-GML-5238-74-00-DEM5A-20161001.xml: line 13: gml:high holds more than 4096 bytes "
              "of text");
    EXPECT_LT(collected.peak, kMiB);
}

// A member that is no document is passed over after its first bytes, and a document of another
// package after its head, however much they would unpack to.
TEST_F(HostileInputs, OtherMembersAreNotUnpacked) {
    DemXmlParts parts;
    parts.tuples = LandTuples(12, 1, 1);
    GeneratedMember zeros;
    zeros.name = "zeros.bin";
    zeros.fill = '\0';
    zeros.fillBytes = 16 * kMiB;
    GeneratedMember basic;
    basic.name = "FG-GML-523874-BldA-20230101-0001.xml";
    basic.head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\r\n<!--";
    basic.fill = 'x';
    basic.fillBytes = 16 * kMiB;
    basic.tail = "-->\r\n</Dataset>\r\n";
    GeneratedMember dem;
    dem.name = "dem.xml";
    dem.head = DemXml(parts);
    const Collected collected = Collect(GeneratedZip({zeros, basic, dem}));
    EXPECT_EQ(collected.reason, "");
    ASSERT_EQ(collected.tiles.size(), 1u);
    EXPECT_EQ(collected.tiles[0].source, "dem.xml");
    EXPECT_LT(collected.peak, kMiB);
}

// A document that deflate could make but no tile needs is refused at 64 MiB, held once while
// it grows. bzip2 turns a few hundred bytes into gigabytes, as deflate never can: refused once
// 8 MiB are unpacked.
TEST_F(HostileInputs, BombsStopAtTheirLimits) {
    GeneratedMember tuples;
    tuples.name = "FG-GML-5238-74-00-DEM5A-20161001.xml";
    tuples.head = HeadUpToTuples();
    tuples.fillBytes = 65 * kMiB;
    tuples.tail = "</gml:tupleList>";
    const std::string deflated = GeneratedZip({tuples});
    ASSERT_LT(deflated.size(), 512 * 1024u);
    Collected collected = Collect(deflated);
    EXPECT_EQ(collected.reason,
              "FG-GML-5238-74-00-DEM5A-20161001.xml: unpacks to more than 64 MiB, more than any "
              "DEM document");
    EXPECT_LT(collected.peak, 100 * kMiB);

    if (!CanPackBzip2()) GTEST_SKIP() << "this libzip packs no bzip2";
    tuples.packing = Packing::Bzip2;
    tuples.fillBytes = 12 * kMiB;
    const std::string bzip2 = GeneratedZip({tuples});
    ASSERT_LT(bzip2.size(), 4096u);
    collected = Collect(bzip2);
    EXPECT_EQ(collected.reason,
              "FG-GML-5238-74-00-DEM5A-20161001.xml: unpacks to more than 1100 times its packed " +
                  std::to_string(PackedSize(bzip2, tuples.name)) +
                  " bytes, which no deflated document does");
    EXPECT_LT(collected.peak, 32 * kMiB);
}

// Archives in archives: each is held while it is walked, so nesting is refused before the
// member is unpacked, and an archive unpacking beyond the ratio once its 8 MiB are in.
TEST_F(HostileInputs, NestedArchivesStopEarly) {
    GeneratedMember bomb;
    bomb.name = "bomb.zip";
    bomb.head = std::string("PK\x03\x04", 4);
    bomb.fillBytes = kMiB;
    std::string zip = GeneratedZip({bomb});
    for (const char* name : {"c.zip", "b.zip", "a.zip"}) zip = ZipBytes({{name, zip}});
    Collected collected = Collect(zip);
    EXPECT_EQ(collected.reason,
              "a.zip: b.zip: c.zip: bomb.zip: zip archives nested more than 4 deep");
    EXPECT_LT(collected.peak, kMiB);

    if (!CanPackBzip2()) GTEST_SKIP() << "this libzip packs no bzip2";
    bomb.packing = Packing::Bzip2;
    bomb.fillBytes = 12 * kMiB;
    const std::string inner = GeneratedZip({bomb});
    ASSERT_LT(inner.size(), 4096u);
    collected = Collect(ZipBytes({{"a.zip", inner}}));
    EXPECT_EQ(collected.reason, "a.zip: bomb.zip: unpacks to more than 1100 times its packed " +
                                    std::to_string(PackedSize(inner, bomb.name)) +
                                    " bytes, which no deflated document does");
    EXPECT_LT(collected.peak, 32 * kMiB);
}

// Two real-sized tiles far apart read at the cost of their own points and join into nothing:
// the covering grid of 221 million points is refused before it is taken.
TEST_F(HostileInputs, FarApartTilesTakeNoGrid) {
    std::vector<std::pair<std::string, std::string>> documents;
    for (const char* meshCode : {"52387400", "53397400"}) {
        DemXmlParts parts;
        parts.meshCode = meshCode;
        parts.cols = 225;
        parts.rows = 150;
        parts.tuples = LandTuples(225 * 150, 100, 0.01);
        documents.push_back({std::string(meshCode) + ".xml", DemXml(parts)});
    }
    const Collected collected = Collect(ZipBytes(documents));
    ASSERT_EQ(collected.reason, "");
    TakePeakHeldBytes();
    const Result<TerrainGrid> joined = JoinDemTiles(collected.tiles);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.Failure().text,
              "the tiles lie too far apart to join: \"52387400.xml\" (mesh 52387400) and "
              "\"53397400.xml\" (mesh 53397400) would make a grid of 18225x12150 points, more "
              "than 4 times the 67500 points of the 2 tiles; choose a part with --area, or "
              "convert the tiles apart");
    EXPECT_LT(TakePeakHeldBytes(), kMiB);
    EXPECT_LT(collected.peak, 4 * kMiB);
}

// A DEM document claiming a cols x rows grid of type over the mesh meshCode, holding three
// tuples: a few hundred bytes.
DemTile Claim(const std::string& meshCode, const std::string& type, int cols, int rows,
              const std::string& source) {
    DemXmlParts parts;
    parts.meshCode = meshCode;
    parts.type = type;
    parts.cols = cols;
    parts.rows = rows;
    parts.tuples = LandTuples(3, 10, 1);
    const Collected collected = Collect(DemXml(parts));
    EXPECT_EQ(collected.reason, "") << meshCode;
    EXPECT_EQ(collected.tiles.size(), 1u) << meshCode;
    DemTile tile = collected.tiles.empty() ? DemTile() : collected.tiles[0];
    tile.source = source;
    return tile;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A coarse tile claiming a wide mesh among finer tiles: the finer grid over a 1st mesh is
// refused before any of it is taken; over a 2nd mesh it is taken, and the coarse tile costs
// its own points beside it, never the finer grid's (the grid's block is the caller's and
// outside this count).
TEST_F(HostileInputs, CoarseClaimsOfWideMeshes) {
    const DemTile fine =
        Claim("52387400", "5mメッシュ（標高）", 225, 150, "FG-GML-5238-74-00-DEM5A.xml");
    const struct {
        DemTile coarse;
        std::string reason;
    } refused[] = {
        // The 1st mesh at 0.4" (as its type allows) joined at 0.2".
        {Claim("5238", "10mメッシュ（標高）", 9000, 6000, "FG-GML-5238-DEM10B.xml"),
         "the joined grid would have 18000x12000 points, more than 100 million"},
        // A tile of no known type, 1125 x 750 over the 1st mesh: cells of 3.2".
        {Claim("5238", "標高", 1125, 750, "wide.xml"),
         "the joined grid would have 18000x12000 points, more than 100 million"},
    };
    for (const auto& c : refused) {
        TakePeakHeldBytes();
        const auto start = std::chrono::steady_clock::now();
        const Result<TerrainGrid> joined = JoinDemTiles({c.coarse, fine});
        ASSERT_FALSE(joined) << c.reason;
        EXPECT_EQ(joined.Failure().kind, FaultKind::TooLarge);
        EXPECT_EQ(joined.Failure().text, c.reason);
        EXPECT_LT(TakePeakHeldBytes(), kMiB);
        EXPECT_LT(SecondsSince(start), 1.0);
    }

    // A DEM10B claim over the 2nd mesh: 2250 x 1500 points at 0.2", the claim's 1125 x 750
    // held beside them (3.4 MB; 13.5 MB had it been spread over the finer grid first).
    const DemTile coarse =
        Claim("523874", "10mメッシュ（標高）", 1125, 750, "FG-GML-5238-74-DEM10B.xml");
    TakePeakHeldBytes();
    const auto start = std::chrono::steady_clock::now();
    const Result<TerrainGrid> joined = JoinDemTiles({fine, coarse});
    ASSERT_TRUE(joined) << joined.Failure().text;
    const std::size_t peak = TakePeakHeldBytes();
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_GT(peak, std::size_t{1125} * 750 * 4);
    EXPECT_LT(peak, std::size_t{1125} * 750 * 4 + kMiB);
    ASSERT_EQ(joined->cols, 2250);
    ASSERT_EQ(joined->products.size(), 2u);
    EXPECT_EQ(joined->products[0].points, 3);
    // The three coarse points' own cells, each 2 x 2 of the grid's, and no more: the rest of
    // the claim says nothing.
    EXPECT_EQ(joined->products[1].points, 12);
}

// Many products of many spacings mixed: more spacings than a join takes are refused before
// anything is taken; within the limits, the coarser layers cost their own points.
TEST_F(HostileInputs, ManyProductsMixed) {
    std::vector<DemTile> tiles;
    const char* const fives[][2] = {
        {"52387400", "DEM5A"}, {"52387401", "DEM5B"}, {"52387402", "DEM5C"}, {"52387511", "DEM5A"}};
    for (const auto& five : fives) {
        tiles.push_back(Claim(five[0], "5mメッシュ（標高）", 225, 150,
                              std::string("FG-GML-") + five[0] + "-" + five[1] + ".xml"));
    }
    tiles.push_back(
        Claim("523874", "10mメッシュ（火山標高）", 1125, 750, "FG-GML-5238-74-DEM10A.xml"));
    tiles.push_back(Claim("523875", "10mメッシュ（標高）", 1125, 750, "FG-GML-5238-75-DEM10B.xml"));
    // Two 2nd meshes at 0.2": 4500 x 1500 points; beside them, the 2250 x 750 points of the
    // 10 m layer and a byte a point for which of its two products each is (and, in the grid,
    // which of three).
    TakePeakHeldBytes();
    auto start = std::chrono::steady_clock::now();
    const Result<TerrainGrid> joined = JoinDemTiles(tiles);
    ASSERT_TRUE(joined) << joined.Failure().text;
    const std::size_t peak = TakePeakHeldBytes();
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_LT(peak, std::size_t{2250} * 750 * 5 + std::size_t{4500} * 1500 + 2 * kMiB);
    std::vector<std::string> names;
    for (const GridProduct& product : joined->products) names.push_back(product.name);
    EXPECT_EQ(names, (std::vector<std::string>{"DEM5A", "DEM5B", "DEM5C", "DEM10A", "DEM10B"}));
    EXPECT_EQ(joined->products[0].tiles, 2);

    // Odd spacings beside them, each of a few bytes: refused by their count.
    for (const auto& [cols, rows] : {std::pair{45, 30}, std::pair{9, 6}, std::pair{15, 10}})
        tiles.push_back(Claim("52387499", "標高", cols, rows, "odd.xml"));
    TakePeakHeldBytes();
    start = std::chrono::steady_clock::now();
    const Result<TerrainGrid> refused = JoinDemTiles(tiles);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().text, "tiles of 5 different spacings cannot be joined, at most 4");
    EXPECT_LT(TakePeakHeldBytes(), kMiB);
    EXPECT_LT(SecondsSince(start), 1.0);
}

// A gap of the whole grid inside a ring of land, in 2 x 2 tiles of 1 m type (3.4 million
// points, 200 KB of archive): the join and its fill hold a few bytes a point beside the grid,
// and take seconds at most. Every point is filled within the ring's heights.
TEST_F(HostileInputs, GapOfTheWholeGridCostsAFewBytesAPoint) {
    constexpr int kCols = 1125;
    constexpr int kRows = 750;
    std::string zip;
    {
        std::vector<std::pair<std::string, std::string>> documents;
        for (int tile = 0; tile < 4; ++tile) {
            const int north = tile / 2;  // tiles 52387400, 01, 10 and 11
            const int east = tile % 2;
            DemXmlParts parts;
            parts.meshCode = "523874" + std::to_string(north) + std::to_string(east);
            parts.type = "1mメッシュ（標高）";
            parts.cols = kCols;
            parts.rows = kRows;
            const auto corner = [](double lat, double lon) {
                return std::to_string(lat).substr(0, 9) + " " + std::to_string(lon);
            };
            parts.lowerCorner = corner(35.25 + north / 120.0, 138.5 + east / 80.0);
            parts.upperCorner = corner(35.25 + (north + 1) / 120.0, 138.5 + (east + 1) / 80.0);
            // Land on the joined grid's outer rows and columns, rising to the north-east.
            for (int r = 0; r < kRows; ++r) {
                const int row = (1 - north) * kRows + r;  // of the joined grid, from the north
                for (int c = 0; c < kCols; ++c) {
                    const int col = east * kCols + c;
                    const bool ring =
                        row == 0 || row == 2 * kRows - 1 || col == 0 || col == 2 * kCols - 1;
                    parts.tuples +=
                        ring ? "地表面," + std::to_string(10 + col / 30 + (2 * kRows - row) / 20) +
                                   "\n"
                             : "データなし,-9999.\n";
                }
            }
            documents.push_back({parts.meshCode + ".xml", DemXml(parts)});
        }
        zip = ZipBytes(documents);
    }
    ASSERT_LT(zip.size(), 512 * 1024u);
    const auto start = std::chrono::steady_clock::now();
    const Collected collected = Collect(zip);
    ASSERT_EQ(collected.reason, "");
    TakePeakHeldBytes();
    const Result<TerrainGrid> joined = JoinDemTiles(collected.tiles);
    const std::size_t peak = TakePeakHeldBytes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(joined) << joined.Failure().text;
    const TerrainGrid& grid = joined.Value();
    ASSERT_EQ(grid.PointCount(), std::size_t{4} * kCols * kRows);
    // Six bytes a point besides the grid (whose block comes from BlockMemory.h, not counted
    // here): the fill takes about four and a half.
    EXPECT_LT(peak, grid.PointCount() * 6 + kMiB);
    EXPECT_LT(seconds, 60.0);
    const float* first = grid.heights.get();
    const auto [low, high] = std::minmax_element(first, first + grid.PointCount());
    EXPECT_GE(*low, 0.010f);
    EXPECT_LE(*high, 0.010f + (2 * kCols / 30 + 2 * kRows / 20) * 0.001f);
}

}  // namespace
