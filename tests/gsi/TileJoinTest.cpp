#include "TileJoin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GridLayout.h"
#include "GsiTestFiles.h"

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

TEST_F(TileJoin, LaterTilesWinWhereTheyHoldHeights) {
    const Result<TerrainGrid> joined =
        JoinDemTiles({Tile("52387400", Heights(0, 12)), Tile("52387400", {90, 91}, 10)});
    ASSERT_TRUE(joined) << joined.Failure().text;
    EXPECT_EQ(GridMetres(joined.Value()),
              (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 90, 91}}));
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
         "tiles of different resolutions cannot be joined: 5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 10mメッシュ（標高） (mesh 523874, 1125x750)",
         {first, "10mメッシュ（標高） (mesh 523874, 1125x750)"}},
        {{Tile("52387400", {}), misaligned},
         FaultKind::MixedResolutions,
         "tiles of different resolutions cannot be joined: 5mメッシュ（標高） (mesh 52387400, "
         "4x3) and 5mメッシュ（標高） (mesh 52387401, 3x3)",
         {first, "5mメッシュ（標高） (mesh 52387401, 3x3)"}},
        {{huge, hugeEast},
         FaultKind::TooLarge,
         "the joined grid would have 20000x6000 points, more than 100 million",
         {}},
        {{overfull},
         FaultKind::BadContent,
         "5mメッシュ（標高） (mesh 52387400, 4x3) holds more heights than its grid",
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

}  // namespace
