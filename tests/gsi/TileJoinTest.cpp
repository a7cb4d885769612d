#include "TileJoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DemProduct.h"
#include "GridLayout.h"
#include "GsiTestFiles.h"
#include "JoinRules.h"

namespace {

constexpr double kMetresPerSecond = 30.864197530864196;
constexpr double kRadiansPerSecond = 4.84813681109536e-06;

// Joins take their blocks from a source that fills each with NaN, so that a cell the join
// leaves unset shows, and that counts what it gives and gets back.
class TileJoin : public ::testing::Test {
  protected:
    void SetUp() override {
        takes = 0;
        returned = 0;
        SetGridBlockSource(&source);
    }
    void TearDown() override { SetGridBlockSource(nullptr); }

    static void* Take(std::size_t bytes) {
        ++takes;
        void* block = std::malloc(bytes);
        if (block) std::memset(block, 0xFF, bytes);
        return block;
    }
    static void Give(void* block) {
        ++returned;
        std::free(block);
    }
    static inline int takes = 0;
    static inline int returned = 0;
    static inline const GridBlockSource source{Take, Give};
};

// A 4 x 3 tile of mesh code, its heights in metres from start on.
DemTile Tile(const std::string& meshCode, std::vector<float> metres, int64_t start = 0) {
    DemTile tile;
    tile.type = "5mメッシュ（標高）";
    tile.meshCode = meshCode;
    tile.cols = 4;
    tile.rows = 3;
    tile.start = start;
    for (float m : metres) tile.heights.push_back(m * 0.001f);
    return tile;
}

std::vector<float> Heights(int from, int count) {
    std::vector<float> metres;
    for (int k = 0; k < count; ++k) metres.push_back(static_cast<float>(from + k));
    return metres;
}

// The heights of the grid in metres, row by row, -1 where there is none; -2 for a height
// that is not a number (one the join never set).
std::vector<std::vector<int>> GridMetres(const TerrainGrid& grid) {
    std::vector<std::vector<int>> rows;
    for (int j = 0; j < grid.rows; ++j) {
        rows.emplace_back();
        for (int i = 0; i < grid.cols; ++i) {
            const float y = grid.Height(j, i);
            rows.back().push_back(y == kNoHeightKm ? -1
                                  : std::isnan(y)  ? -2
                                                   : static_cast<int>(std::lround(y * 1000)));
        }
    }
    return rows;
}

// Two tiles side by side and one above: given in any order, each lands where its mesh code
// says, rows from the north, and the grid's spacing is that of one sheet over all of them.
TEST_F(TileJoin, NeighboursJoinByTheirMeshCodes) {
    // 52387401 lies east of 52387400, 52387410 north of it.
    const std::vector<DemTile> tiles = {Tile("52387401", Heights(200, 12)),
                                        Tile("52387410", Heights(100, 12)),
                                        Tile("52387400", Heights(0, 12))};
    const Result<TerrainGrid> joined = JoinDemTiles(tiles);
    ASSERT_TRUE(joined) << joined.Failure().text;
    const TerrainGrid& grid = joined.Value();
    ASSERT_EQ(grid.cols, 8);
    ASSERT_EQ(grid.rows, 6);
    EXPECT_TRUE(grid.usable);
    EXPECT_TRUE(grid.rowWithoutData.empty()) << "a join has no rows without a data line";
    EXPECT_TRUE(grid.sourcePath.empty()) << "left to the caller";
    const std::vector<std::vector<int>> expected = {
        {100, 101, 102, 103, -1, -1, -1, -1}, {104, 105, 106, 107, -1, -1, -1, -1},
        {108, 109, 110, 111, -1, -1, -1, -1}, {0, 1, 2, 3, 200, 201, 202, 203},
        {4, 5, 6, 7, 204, 205, 206, 207},     {8, 9, 10, 11, 208, 209, 210, 211},
    };
    EXPECT_EQ(GridMetres(grid), expected);

    // The sheet runs from 35 15 00 N 138 30 00 E to 35 16 00 N 138 31 30 E.
    const double south = (35 * 60 + 15) * 60.0;
    const double cellY = 60 * kMetresPerSecond / 6;
    const double cellX = std::cos(south * kRadiansPerSecond) * kMetresPerSecond * 90 / 8;
    EXPECT_DOUBLE_EQ(grid.cellSizeY, cellY);
    EXPECT_DOUBLE_EQ(grid.cellSizeX, cellX);
    EXPECT_DOUBLE_EQ(grid.halfWidth, cellX * 8 * 0.0005);
    EXPECT_DOUBLE_EQ(grid.halfDepth, cellY * 6 * 0.0005);
    // Seamless: the same step across the tiles' border as within a tile, in both directions.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(ColumnX(grid, i), static_cast<float>(grid.halfWidth - i * cellX * 0.001));
        EXPECT_FLOAT_EQ(ColumnS(grid, i), static_cast<float>(i / 7.0));
    }
    for (int j = 0; j < 6; ++j) {
        EXPECT_FLOAT_EQ(RowZ(grid, j),
                        static_cast<float>((j - 5) * cellY * 0.001 + grid.halfDepth));
        EXPECT_FLOAT_EQ(RowT(grid, j), static_cast<float>(j / -5.0 + 1));
    }
}

TEST_F(TileJoin, StartPointAndEarlyEndLeaveNoData) {
    // Cells (1, 1) to (2, 2) hold heights: the list starts at 1 1 and ends after 6 tuples.
    const Result<TerrainGrid> joined = JoinDemTiles({Tile("52387400", Heights(1, 6), 1 * 4 + 1)});
    ASSERT_TRUE(joined) << joined.Failure().text;
    const std::vector<std::vector<int>> expected = {{-1, -1, -1, -1}, {-1, 1, 2, 3}, {4, 5, 6, -1}};
    EXPECT_EQ(GridMetres(joined.Value()), expected);
}

// A 2nd-mesh tile with a 3rd-mesh tile inside it, cells of one size: where the later one
// holds heights, they win.
TEST_F(TileJoin, LaterTilesWinWhereTheyOverlap) {
    DemTile coarse = Tile("523874", Heights(0, 40 * 30));
    coarse.cols = 40;
    coarse.rows = 30;
    const Result<TerrainGrid> joined = JoinDemTiles({coarse, Tile("52387400", {90, 91}, 10)});
    ASSERT_TRUE(joined) << joined.Failure().text;
    ASSERT_EQ(joined->cols, 40);
    const std::vector<std::vector<int>> metres = GridMetres(joined.Value());
    EXPECT_EQ(metres[29][0], 29 * 40);
    EXPECT_EQ(metres[29][1], 29 * 40 + 1);
    EXPECT_EQ(metres[29][2], 90);  // the 3rd mesh's last row, from its cell 10 on
    EXPECT_EQ(metres[29][3], 91);
    EXPECT_EQ(metres[29][4], 29 * 40 + 4);
}

// One mesh holds one tile: the same tile given twice joins once, two different ones are
// refused by name, whichever comes first.
TEST_F(TileJoin, OneTilePerMeshCode) {
    DemTile a = Tile("52387400", Heights(0, 12));
    a.source = "FG-GML-5238-74-DEM5A.zip: FG-GML-5238-74-00-DEM5A-20161001.xml";
    DemTile again = a;
    again.source = "copy/FG-GML-5238-74-00-DEM5A-20161001.xml";
    DemTile east = Tile("52387401", Heights(100, 12));
    const Result<TerrainGrid> joined = JoinDemTiles({a, east, again});
    ASSERT_TRUE(joined) << joined.Failure().text;
    EXPECT_EQ(joined->cols, 8);
    EXPECT_EQ(GridMetres(joined.Value())[2], (std::vector<int>{8, 9, 10, 11, 108, 109, 110, 111}));
    takes = 0;

    DemTile other = a;
    other.heights[5] = 0.5f;
    other.source = "new\x1B]0;title\aFG-GML-5238-74-00-DEM5A-20230101.xml";
    DemTile moved = a;
    moved.start = 1;
    moved.heights.pop_back();
    moved.source = "moved.xml";
    DemTile otherType = a;
    otherType.type = "5mメッシュ（数値地形）";
    otherType.source = "5b.xml";
    const struct {
        std::vector<DemTile> tiles;
        std::string reason;
    } cases[] = {
        {{a, east, other},
         "two different tiles have the mesh code 52387400: \"FG-GML-5238-74-DEM5A.zip: "
         "FG-GML-5238-74-00-DEM5A-20161001.xml\" and "
         "\"new\\u001B]0;title\\u0007FG-GML-5238-74-00-DEM5A-20230101.xml\""},
        {{other, again, a},
         "two different tiles have the mesh code 52387400: "
         "\"new\\u001B]0;title\\u0007FG-GML-5238-74-00-DEM5A-20230101.xml\" and "
         "\"copy/FG-GML-5238-74-00-DEM5A-20161001.xml\""},
        {{a, moved},
         "two different tiles have the mesh code 52387400: \"FG-GML-5238-74-DEM5A.zip: "
         "FG-GML-5238-74-00-DEM5A-20161001.xml\" and \"moved.xml\""},
        {{otherType, a},
         "two different tiles have the mesh code 52387400: \"5b.xml\" and "
         "\"FG-GML-5238-74-DEM5A.zip: FG-GML-5238-74-00-DEM5A-20161001.xml\""},
    };
    // Which tile a mesh holds is known only from the heights, read after the grid is taken
    // (one document at a time); the grid of a refused join is given back at once.
    for (const auto& c : cases) {
        const Result<TerrainGrid> refused = JoinDemTiles(c.tiles);
        ASSERT_FALSE(refused) << c.reason;
        EXPECT_EQ(refused.Failure().text, c.reason);
        EXPECT_EQ(takes, returned) << c.reason;
    }
}

// Where a mesh of another size and the same spacing overlaps a mesh (the 2nd mesh's tile over
// its 3rd meshes'), a later tile overwrites part of the first tile's heights: a second tile
// of the mesh is still told the same or different by what it holds, not by what the grid now
// holds there.
TEST_F(TileJoin, OneTilePerMeshCodeUnderAnOverlappingMesh) {
    DemTile first = Tile("52387400", Heights(0, 12));
    first.source = "first.xml";
    DemTile whole = Tile("523874", Heights(500, 1200));
    whole.cols = 40;
    whole.rows = 30;
    whole.source = "whole.xml";
    DemTile again = first;
    again.source = "again.xml";
    DemTile other = first;
    other.heights[11] = 0.5f;
    other.source = "other.xml";
    const Result<TerrainGrid> joined = JoinDemTiles({first, whole, again});
    ASSERT_TRUE(joined) << joined.Failure().text;
    ASSERT_EQ(joined->cols, 40);
    ASSERT_EQ(joined->rows, 30);
    // The 2nd mesh's tile came later: its heights, not the first tile's, are in the grid.
    EXPECT_EQ(GridMetres(joined.Value())[29][0], 500 + 29 * 40);
    const Result<TerrainGrid> refused = JoinDemTiles({first, whole, other});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Failure().text,
              "two different tiles have the mesh code 52387400: \"first.xml\" and \"other.xml\"");
}

// A covering grid stays near its tiles: tiles far apart are refused before any memory is
// taken, naming the two farthest apart.
TEST_F(TileJoin, TilesFarApartAreRefused) {
    auto real = [](const std::string& meshCode, const std::string& from) {
        DemTile tile = Tile(meshCode, {});
        tile.cols = 225;
        tile.rows = 150;
        tile.source = from;
        return tile;
    };
    const struct {
        std::vector<DemTile> tiles;
        std::string reason;
    } cases[] = {
        // Opposite corners of two 2nd meshes side by side diagonally.
        {{real("52386400", "a.xml"), real("52387599", "b.xml")},
         "the tiles lie too far apart to join: \"a.xml\" (mesh 52386400) and \"b.xml\" (mesh "
         "52387599) would make a grid of 4500x3000 points, more than 4 times the 67500 points "
         "of the 2 tiles; choose a part with --area, or convert the tiles apart"},
        // The two tiles of the far corners are named, not those between them, and a tile given
        // twice counts once; along either diagonal.
        {{real("52387599", "ne.xml"), real("52386400", "sw.xml"), real("52387490", "nw.xml"),
          real("52386400", "sw again.xml"), real("52387455", "mid.xml")},
         "the tiles lie too far apart to join: \"ne.xml\" (mesh 52387599) and \"sw.xml\" (mesh "
         "52386400) would make a grid of 4500x3000 points, more than 4 times the 135000 points "
         "of the 4 tiles; choose a part with --area, or convert the tiles apart"},
        {{real("52386509", "se.xml"), real("52387455", "mid.xml"), real("52387490", "nw.xml")},
         "the tiles lie too far apart to join: \"se.xml\" (mesh 52386509) and \"nw.xml\" (mesh "
         "52387490) would make a grid of 4500x3000 points, more than 4 times the 101250 points "
         "of the 3 tiles; choose a part with --area, or convert the tiles apart"},
        // Two real tiles a 1st mesh apart both ways: 221 million points of nothing.
        {{real("52387400", "FG-GML-5238-74-00-DEM5A-20161001.xml"),
          real("53397400", "FG-GML-5339-74-00-DEM5A-20161001.xml")},
         "the tiles lie too far apart to join: \"FG-GML-5238-74-00-DEM5A-20161001.xml\" (mesh "
         "52387400) and \"FG-GML-5339-74-00-DEM5A-20161001.xml\" (mesh 53397400) would make a "
         "grid of 18225x12150 points, more than 4 times the 67500 points of the 2 tiles; choose "
         "a part with --area, or convert the tiles apart"},
    };
    for (const auto& c : cases) {
        const Result<TerrainGrid> refused = JoinDemTiles(c.tiles);
        ASSERT_FALSE(refused) << c.reason;
        EXPECT_EQ(refused.Failure().text, c.reason);
    }
    EXPECT_EQ(takes, 0) << "refused before a block is taken";
}

// The limits themselves, judged from the layout alone: up to 4 times the tiles' points, and
// any grid of up to 2^22 points (a whole 2nd mesh of 5 m tiles, however few a coast leaves).
TEST(CheckJoinSpread, FourTimesTheTilesOrAFewMillionPoints) {
    DemTile big = Tile("52387400", {});  // a 1 m tile's size
    big.cols = 1125;
    big.rows = 750;
    DemTile one = Tile("52387400", {});
    one.cols = 1;
    one.rows = 1;
    const std::vector<TilePlace> twoBig = {{&big, 0, 0}, {&big, 750, 3375}};
    const std::vector<TilePlace> twoPoints = {{&one, 0, 0}, {&one, 2047, 2047}};
    EXPECT_FALSE(CheckJoinSpread(twoBig, 4500, 1500));     // exactly 4 times
    EXPECT_FALSE(CheckJoinSpread(twoPoints, 2048, 2048));  // exactly 2^22
    EXPECT_FALSE(CheckJoinSpread({{&big, 0, 0}, {&big, 0, 0}}, 1125, 750));
    const Fault wider = CheckJoinSpread(twoBig, 4501, 1500);
    EXPECT_EQ(wider.kind, FaultKind::TooLarge);
    EXPECT_EQ(wider.text,
              "the tiles lie too far apart to join: the tile of mesh 52387400 and the tile of mesh "
              "52387400 would make a grid of 4501x1500 points, more than 4 times the 1687500 "
              "points of the 2 tiles; choose a part with --area, or convert the tiles apart");
    EXPECT_TRUE(CheckJoinSpread(twoPoints, 2049, 2048));
    EXPECT_TRUE(CheckJoinSpread(twoPoints, int64_t{1} << 40, int64_t{1} << 40));
}

TEST_F(TileJoin, Refusals) {
    DemTile tenMetre = Tile("523874", {});
    tenMetre.type = "10mメッシュ（標高）";
    tenMetre.cols = 1125;
    tenMetre.rows = 750;
    DemTile huge = Tile("5238", {});
    huge.cols = 10000;
    huge.rows = 6000;
    DemTile hugeEast = huge;
    hugeEast.meshCode = "5239";
    DemTile misaligned = Tile("52387401", {});
    misaligned.cols = 3;
    DemTile overfull = Tile("52387400", Heights(0, 12), 1);
    const std::string first = "5mメッシュ（標高） (mesh 52387400, 4x3)";
    const struct {
        std::vector<DemTile> tiles;
        FaultKind kind;
        std::string reason;
        std::vector<std::string> details;
    } cases[] = {
        {{}, FaultKind::NoDem, "no DEM to join", {}},
        {{Tile("5238740", {})}, FaultKind::BadContent, "\"5238740\" is not a mesh code", {}},
        {{Tile("52387400", {}), tenMetre},
         FaultKind::MixedResolutions,
         "tiles whose resolutions are not whole multiples of one another cannot be joined: "
         "5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 10mメッシュ（標高） (mesh 523874, 1125x750)",
         {first, "10mメッシュ（標高） (mesh 523874, 1125x750)"}},
        {{Tile("52387400", {}), misaligned},
         FaultKind::MixedResolutions,
         "tiles whose resolutions are not whole multiples of one another cannot be joined: "
         "5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 5mメッシュ（標高） (mesh 52387401, 3x3)",
         {first, "5mメッシュ（標高） (mesh 52387401, 3x3)"}},
        {{huge, hugeEast},
         FaultKind::TooLarge,
         "the joined grid would have 20000x6000 points, more than 100 million",
         {}},
    };
    for (const auto& c : cases) {
        const Result<TerrainGrid> joined = JoinDemTiles(c.tiles);
        ASSERT_FALSE(joined) << c.reason;
        EXPECT_EQ(joined.Failure().kind, c.kind) << c.reason;
        EXPECT_EQ(joined.Failure().text, c.reason);
        EXPECT_EQ(joined.Failure().details, c.details) << c.reason;
        EXPECT_TRUE(joined.Failure().path.empty()) << "the tiles name no file";
    }
    EXPECT_EQ(takes, 0) << "every refusal comes before a block is taken";
    // A tile's heights are looked at only as they are placed: one that holds more than its
    // grid is refused then, and its grid given back.
    const Result<TerrainGrid> joined = JoinDemTiles({overfull});
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.Failure().kind, FaultKind::BadContent);
    EXPECT_EQ(joined.Failure().text,
              "5mメッシュ（標高） (mesh 52387400, 4x3) holds more heights than its grid");
    EXPECT_EQ(takes, returned);
}

// A block that cannot be had fails the join in its own words, and nothing is given back.
TEST_F(TileJoin, RefusedMemory) {
    static const GridBlockSource refusing{[](std::size_t) -> void* { return nullptr; },
                                          [](void*) { std::abort(); }};
    SetGridBlockSource(&refusing);
    const Result<TerrainGrid> joined = JoinDemTiles({Tile("52387400", Heights(0, 12))});
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.Failure().kind, FaultKind::NotEnoughMemory);
    EXPECT_EQ(joined.Failure().text, "not enough memory");
}

// A joined grid is the caller's: its block goes back once, when its last holder ends.
TEST_F(TileJoin, GivesItsBlockBackOnce) {
    {
        Result<TerrainGrid> joined = JoinDemTiles({Tile("52387400", Heights(0, 12))});
        ASSERT_TRUE(joined);
        const TerrainGrid held = std::move(joined.Value());
        EXPECT_EQ(takes, 1);
        EXPECT_EQ(returned, 0);
    }
    EXPECT_EQ(returned, 1);
}

// A 2nd-mesh tile and a 3rd-mesh tile east of it, with cells of one size (11.25" x 10"): they
// join, each at its own place.
TEST_F(TileJoin, TilesOfTwoMeshLevelsWithOneResolution) {
    DemTile coarse = Tile("523874", Heights(0, 40 * 30));
    coarse.cols = 40;
    coarse.rows = 30;
    const Result<TerrainGrid> joined = JoinDemTiles({coarse, Tile("52387500", Heights(5000, 12))});
    ASSERT_TRUE(joined) << joined.Failure().text;
    EXPECT_EQ(joined->cols, 44);
    EXPECT_EQ(joined->rows, 30);
    const std::vector<std::vector<int>> metres = GridMetres(joined.Value());
    EXPECT_EQ(metres[0][0], 0);
    EXPECT_EQ(metres[29][39], 40 * 30 - 1);
    EXPECT_EQ(metres[0][40], -1);
    EXPECT_EQ(metres[27][40], 5000);  // the 3rd mesh's north-west cell
    EXPECT_EQ(metres[29][43], 5011);
}

// Tiles of two layers: 4 x 3 tiles of 3rd meshes (11.25" x 10" cells, as Tile makes them) and
// a tile of their 2nd mesh with cells twice as large each way (20 x 15 points of 22.5" x 20").

constexpr const char* kFineSource = "FG-GML-5238-74-00-DEM5A-20161001.xml";
constexpr const char* kCoarseSource =
    "FG-GML-5238-74-DEM10B.zip: FG-GML-5238-74-DEM10B-20161001.xml";

// A tile of the coarser layer over the 2nd mesh meshCode, its heights height(row, column) in
// metres: a plane tilted both ways, so that bilinear values between its points are its own.
DemTile CoarseTile(const std::string& meshCode = "523874") {
    DemTile tile;
    tile.type = "10mメッシュ（標高）";
    tile.meshCode = meshCode;
    tile.source = kCoarseSource;
    tile.cols = 20;
    tile.rows = 15;
    for (int r = 0; r < tile.rows; ++r) {
        for (int c = 0; c < tile.cols; ++c)
            tile.heights.push_back(
                static_cast<float>((100 + 3.0 * c + 7.0 * r + 0.1 * c * r) * 0.001));
    }
    return tile;
}

DemTile FineTile(const std::string& meshCode, int from) {
    DemTile tile = Tile(meshCode, Heights(from, 12));
    tile.source = kFineSource;
    return tile;
}

// The coarse tile's height (km) at point (j, i) of a grid of cells half its size each way whose
// north-west corner is its own: bilinear between the four points around, the lattice's edge
// continued beyond its outer points. Worked out apart from the join: the point's centre in the
// tile's points, clamped to them.
double Bilinear(const DemTile& coarse, int j, int i) {
    const double u = std::clamp((i + 0.5) / 2 - 0.5, 0.0, coarse.cols - 1.0);
    const double v = std::clamp((j + 0.5) / 2 - 0.5, 0.0, coarse.rows - 1.0);
    const int c0 = std::min(static_cast<int>(u), coarse.cols - 2);
    const int r0 = std::min(static_cast<int>(v), coarse.rows - 2);
    const double tu = u - c0;
    const double tv = v - r0;
    auto at = [&](int r, int c) {
        return static_cast<double>(coarse.heights[static_cast<std::size_t>(r * coarse.cols + c)]);
    };
    return (1 - tv) * ((1 - tu) * at(r0, c0) + tu * at(r0, c0 + 1)) +
           tv * ((1 - tu) * at(r0 + 1, c0) + tu * at(r0 + 1, c0 + 1));
}

std::vector<float> AllHeights(const TerrainGrid& grid) {
    return std::vector<float>(grid.heights.get(), grid.heights.get() + grid.PointCount());
}

// The finer tiles keep their heights exactly; every other point takes the coarse tile's,
// interpolated; in any order of the tiles, the same grid to the bit.
TEST_F(TileJoin, CoarserTilesFillWhatFinerOnesLeave) {
    const DemTile coarse = CoarseTile();
    // 52387400 is the 2nd mesh's south-west 3rd mesh (grid rows 27-29, columns 0-3), 52387455
    // one in its middle (rows 12-14, columns 20-23).
    const std::vector<DemTile> tiles = {coarse, FineTile("52387400", 5000),
                                        FineTile("52387455", 6000)};
    const Result<TerrainGrid> joined = JoinDemTiles(tiles);
    ASSERT_TRUE(joined) << joined.Failure().text;
    const TerrainGrid& grid = joined.Value();
    ASSERT_EQ(grid.cols, 40);
    ASSERT_EQ(grid.rows, 30);
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 40; ++i) {
            const float h = grid.Height(j, i);
            if (j >= 27 && i < 4) {
                EXPECT_EQ(h, static_cast<float>(5000 + (j - 27) * 4 + i) * 0.001f) << j << "," << i;
            } else if (j >= 12 && j < 15 && i >= 20 && i < 24) {
                EXPECT_EQ(h, static_cast<float>(6000 + (j - 12) * 4 + i - 20) * 0.001f)
                    << j << "," << i;
            } else {
                EXPECT_NEAR(h, Bilinear(coarse, j, i), 1e-7) << j << "," << i;
            }
        }
    }
    // Beyond the outer points, the edge goes on: the corner points take the corner's height.
    EXPECT_EQ(grid.Height(0, 0), coarse.heights[0]);
    EXPECT_EQ(grid.Height(0, 39), coarse.heights[19]);
    const std::vector<GridProduct> products = {{"DEM5A", 2, 24, false},
                                               {"DEM10B", 1, 1200 - 24, true}};
    ASSERT_EQ(grid.products.size(), products.size());
    for (std::size_t k = 0; k < products.size(); ++k) {
        EXPECT_EQ(grid.products[k].name, products[k].name);
        EXPECT_EQ(grid.products[k].tiles, products[k].tiles);
        EXPECT_EQ(grid.products[k].points, products[k].points);
        EXPECT_EQ(grid.products[k].interpolated, products[k].interpolated);
    }

    const std::vector<float> heights = AllHeights(grid);
    const std::vector<std::vector<DemTile>> orders = {{tiles[1], tiles[0], tiles[2]},
                                                      {tiles[2], tiles[1], tiles[0]},
                                                      {tiles[1], tiles[2], tiles[0], tiles[1]}};
    for (const std::vector<DemTile>& order : orders) {
        const Result<TerrainGrid> again = JoinDemTiles(order);
        ASSERT_TRUE(again) << again.Failure().text;
        EXPECT_EQ(std::memcmp(again->heights.get(), heights.data(), heights.size() * 4), 0);
        EXPECT_EQ(again->products.size(), 2u);
        EXPECT_EQ(again->products[0].tiles, 2);
        EXPECT_EQ(again->products[1].points, 1200 - 24);
    }
}

// What each layer says where: the finer layer's sea stands, its points without data take the
// coarser layer's heights, a coarser cell with the sea or no data at a corner gives no height,
// and the nearest coarser point says which.
TEST_F(TileJoin, EachLayerSaysWhatItHolds) {
    DemTile coarse = CoarseTile();
    coarse.heights[7 * 20 + 10] = kNoHeightKm;  // the sea at coarse point (7, 10)
    coarse.heights[3 * 20 + 3] = kDataGapKm;    // no data at (3, 3)
    DemTile fine = FineTile("52387400", 5000);  // grid rows 27-29, columns 0-3
    fine.heights[0] = kNoHeightKm;
    fine.heights[1] = kDataGapKm;
    fine.heights[2] = kWaterGapKm;
    const Result<TerrainGrid> kept = JoinDemTiles({fine, coarse}, true);
    const Result<TerrainGrid> filled = JoinDemTiles({coarse, fine});
    ASSERT_TRUE(kept) << kept.Failure().text;
    ASSERT_TRUE(filled) << filled.Failure().text;
    const struct {
        int row, col;
        bool height;  // with the gaps kept: a height, the coarse layer's
        const char* why;
    } cases[] = {
        {27, 0, false, "the finer layer's sea"},
        {27, 1, true, "the finer layer without data"},
        {27, 2, true, "the finer layer's inland water without a height"},
        {14, 20, false, "nearest to the coarser sea point"},
        {15, 21, false, "nearest to the coarser sea point"},
        {13, 20, false, "the coarser sea point at a corner of the cell"},
        {16, 22, false, "the coarser sea point at a corner of the cell"},
        {12, 20, true, "a cell beside the sea's"},
        {13, 18, true, "a cell beside the sea's"},
        {6, 6, false, "nearest to the coarser point without data"},
        {5, 5, false, "the coarser point without data at a corner"},
        {4, 4, true, "-"},
    };
    for (const auto& c : cases) {
        const float h = kept->Height(c.row, c.col);
        if (c.height) {
            EXPECT_NEAR(h, Bilinear(coarse, c.row, c.col), 1e-7) << c.why;
        } else {
            EXPECT_EQ(h, kNoHeightKm) << c.why << " " << c.row << "," << c.col;
        }
    }
    // Filled: the points without data around the coarser gap are enclosed by heights, those
    // beside the sea are not.
    for (int j = 5; j <= 8; ++j) {
        for (int i = 5; i <= 8; ++i) EXPECT_GT(filled->Height(j, i), 0.1f) << j << "," << i;
    }
    EXPECT_EQ(filled->Height(13, 20), kNoHeightKm);
    EXPECT_EQ(filled->Height(27, 0), kNoHeightKm);
}

// A coarser tile beside the finer ones, not over them: each keeps its own mesh, the coarser
// one's heights reaching to its mesh's edges, and the rest of the finer tile's 2nd mesh has no
// data.
TEST_F(TileJoin, CoarserTileBesideFinerOnes) {
    const DemTile coarse = CoarseTile("523875");  // east of 523874
    // 52387409: the south-east 3rd mesh of 523874, beside 523875. The grid covers both meshes:
    // the 3rd mesh's column (grid columns 0-3) and the 2nd mesh (columns 4-43).
    const Result<TerrainGrid> joined = JoinDemTiles({FineTile("52387409", 5000), coarse});
    ASSERT_TRUE(joined) << joined.Failure().text;
    const TerrainGrid& grid = joined.Value();
    ASSERT_EQ(grid.cols, 44);
    ASSERT_EQ(grid.rows, 30);
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 44; ++i) {
            const float h = grid.Height(j, i);
            if (i >= 4) {
                EXPECT_NEAR(h, Bilinear(coarse, j, i - 4), 1e-7) << j << "," << i;
            } else if (j >= 27) {
                EXPECT_EQ(h, static_cast<float>(5000 + (j - 27) * 4 + i) * 0.001f);
            } else {
                EXPECT_EQ(h, kNoHeightKm) << j << "," << i;
            }
        }
    }
    ASSERT_EQ(grid.products.size(), 2u);
    EXPECT_EQ(grid.products[1].points, 40 * 30);
}

// Cells an odd number of finer cells across: the finer points at the coarser ones' centres
// take their heights exactly, the others in proportion.
TEST_F(TileJoin, OddStepsMeetTheCoarserPoints) {
    DemTile fine = Tile("52387400", Heights(0, 50));
    fine.cols = 10;  // 4.5" x 6"
    fine.rows = 5;
    DemTile coarse = Tile("52387401", {300, 400});
    coarse.cols = 2;  // 22.5" x 30": 5 x 5 finer cells
    coarse.rows = 1;
    coarse.type = "10mメッシュ（標高）";
    const Result<TerrainGrid> joined = JoinDemTiles({coarse, fine});
    ASSERT_TRUE(joined) << joined.Failure().text;
    ASSERT_EQ(joined->cols, 20);
    ASSERT_EQ(joined->rows, 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(joined->Height(j, 12), 0.3f);
        EXPECT_EQ(joined->Height(j, 17), 0.4f);
        EXPECT_EQ(joined->Height(j, 10), 0.3f);  // beyond the outer point: its height
        EXPECT_NEAR(joined->Height(j, 13), 0.8 * 0.3 + 0.2 * 0.4, 1e-7);
        EXPECT_NEAR(joined->Height(j, 16), 0.2 * 0.3 + 0.8 * 0.4, 1e-7);
        EXPECT_EQ(joined->Height(j, 9), static_cast<float>(j * 10 + 9) * 0.001f);
    }
}

// Layers that cannot be held: more spacings than a join takes, coarser layers of more points
// than half the grid's; refused before a block is taken.
TEST_F(TileJoin, LayersBeyondTheLimits) {
    auto tile = [](int cols, int rows) {
        DemTile t = Tile("52387400", {});
        t.cols = cols;
        t.rows = rows;
        return t;
    };
    const struct {
        std::vector<DemTile> tiles;
        std::string reason;
    } cases[] = {
        {{tile(4, 6), tile(4, 3), tile(2, 6), tile(2, 3), tile(1, 6)},
         "tiles of 5 different spacings cannot be joined, at most 4"},
        // Cells 1 x 2 and 2 x 1 times the finest: each half the grid's points.
        {{tile(4, 6), tile(4, 3), tile(2, 6)},
         "the coarser tiles would hold 24 points beside the joined grid's 24, more than half as "
         "many"},
    };
    for (const auto& c : cases) {
        const Result<TerrainGrid> refused = JoinDemTiles(c.tiles);
        ASSERT_FALSE(refused) << c.reason;
        EXPECT_EQ(refused.Failure().kind, FaultKind::TooLarge);
        EXPECT_EQ(refused.Failure().text, c.reason);
    }
    EXPECT_EQ(takes, 0);
    const Result<TerrainGrid> half = JoinDemTiles({tile(4, 6), tile(4, 3)});
    ASSERT_TRUE(half) << half.Failure().text;
}

// Tiles of one spacing but different products are counted apart, each by its points.
TEST_F(TileJoin, ProductsOfOneSpacingCountedApart) {
    DemTile a = FineTile("52387400", 100);
    a.heights[3] = kNoHeightKm;
    DemTile b = FineTile("52387401", 200);
    b.source = "FG-GML-5238-74-01-DEM5B-20170202.xml";
    b.heights.resize(5);
    const Result<TerrainGrid> joined = JoinDemTiles({b, a});
    ASSERT_TRUE(joined) << joined.Failure().text;
    ASSERT_EQ(joined->products.size(), 2u);
    EXPECT_EQ(joined->products[0].name, "DEM5A");
    EXPECT_EQ(joined->products[0].points, 11);
    EXPECT_EQ(joined->products[1].name, "DEM5B");
    EXPECT_EQ(joined->products[1].points, 5);
    EXPECT_FALSE(joined->products[1].interpolated);
}

TEST(DemProductName, FromTheFileNameOrTheType) {
    const struct {
        const char* source;
        const char* type;
        const char* name;
    } cases[] = {
        {"FG-GML-5238-74-00-DEM5A-20161001.xml", "5mメッシュ（標高）", "DEM5A"},
        {"dl/FG-GML-5238-74-DEM10B.zip: FG-GML-523874-DEM10B-20161001.xml", "10mメッシュ（標高）",
         "DEM10B"},
        {"FG-GML-3624-30-DEM5B.zip: FG-GML-3624-30-76-DEM5B-20170202.xml", "5mメッシュ（数値地形）",
         "DEM5B"},
        {"FG-GML-5338-04-DEM1A.zip: 33/FG-GML-5338-04-00-DEM1A-20200101.xml", "1mメッシュ（標高）",
         "DEM1A"},
        {"FG-GML-5238-74-DEM5A.zip: a.xml", "5mメッシュ（標高）", "DEM5A"},  // the archive's name
        {"DEM5A.zip: FG-GML-5238-74-00-DEM5C-20161001.xml", "5mメッシュ（標高）", "DEM5C"},
        {"FG-GML-5238-74-00-DEM5A-20161001.xml", "10mメッシュ（標高）", "10m DEM"},
        {"FG-GML-5238-74-00-DEM5AB.xml", "5mメッシュ（標高）", "5m DEM"},
        {"tile.xml", " 1mメッシュ（標高）", "1m DEM"},
        {"FG-GML-5238-74-00-DEM5A-20161001.xml", "標高", "DEM"},
        {"", "", "DEM"},
    };
    for (const auto& c : cases) EXPECT_EQ(DemProductName(c.source, c.type), c.name) << c.source;
}

// Places inside others' meshes cover nothing more: a 3rd mesh under its 2nd mesh's tile.
TEST(CheckJoinSpread, NestedMeshesCountOnce) {
    DemTile second = Tile("523874", {});
    DemTile third = Tile("52387400", {});
    DemTile far = Tile("52387599", {});
    // A 2nd mesh of 2250 x 1500 grid points, one of its 3rd meshes, and a 3rd mesh of the next
    // 2nd mesh: 3,375,000 + 33,750 points covered, not 3,408,750 + 33,750; four times as many
    // are 4500 x 3030.
    const std::vector<TilePlace> places = {
        {&second, 0, 0, 2250, 1500}, {&third, 1350, 0, 225, 150}, {&far, 0, 4275, 225, 150}};
    EXPECT_FALSE(CheckJoinSpread(places, 4500, 3030));
    const Fault fault = CheckJoinSpread(places, 4500, 3031);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault.text.find("more than 4 times the 3408750 points of the 3 tiles"),
              std::string::npos)
        << fault.text;
}

}  // namespace
