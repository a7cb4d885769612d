#include "GridArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "GridLayout.h"

namespace {

// A tile-like grid: 15 x 10 points of 3" x 3" cells from 35 20 00 N 138 30 00 E (the 3rd mesh
// 53380400 cut to coarse cells), each height telling its row and column (row * 100 + column
// metres), so that a part of it shows which points it took.
constexpr double kSouth = 127200;
constexpr double kWest = 498600;
constexpr double kNorth = kSouth + 30;
constexpr double kEast = kWest + 45;

TerrainGrid TileGrid(int32_t cols = 15, int32_t rows = 10) {
    TerrainGrid grid = MakeGrid(cols, rows);
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < cols; ++i)
            grid.Row(j)[i] = static_cast<float>((j * 100 + i) * 0.001);
    }
    SetGridSpacing(grid, kSouth, kWest, kNorth, kEast);
    grid.usable = true;
    grid.sourcePath = "tile.xml";
    return grid;
}

// Degrees of seconds of arc, as a user would type them with enough decimals.
double Degrees(double seconds) {
    return seconds / 3600.0;
}

void ExpectArea(const GridArea& area, int32_t firstRow, int32_t firstCol, int32_t rows,
                int32_t cols) {
    EXPECT_EQ(area.firstRow, firstRow);
    EXPECT_EQ(area.firstCol, firstCol);
    EXPECT_EQ(area.rows, rows);
    EXPECT_EQ(area.cols, cols);
}

// Two grids hold the same: every field a reader sets, and every height bit for bit.
void ExpectSameGrid(const TerrainGrid& a, const TerrainGrid& b) {
    ASSERT_EQ(a.cols, b.cols);
    ASSERT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cellSizeX, b.cellSizeX);
    EXPECT_EQ(a.cellSizeY, b.cellSizeY);
    EXPECT_EQ(a.halfWidth, b.halfWidth);
    EXPECT_EQ(a.halfDepth, b.halfDepth);
    EXPECT_EQ(a.bounds.south, b.bounds.south);
    EXPECT_EQ(a.bounds.west, b.bounds.west);
    EXPECT_EQ(a.bounds.north, b.bounds.north);
    EXPECT_EQ(a.bounds.east, b.bounds.east);
    EXPECT_EQ(a.scaledAtNorth, b.scaledAtNorth);
    EXPECT_EQ(a.rowWithoutData, b.rowWithoutData);
    EXPECT_EQ(a.usable, b.usable);
    EXPECT_EQ(a.sourcePath, b.sourcePath);
    for (int32_t j = 0; j < a.rows; ++j) {
        for (int32_t i = 0; i < a.cols; ++i) {
            ASSERT_EQ(a.Height(j, i), b.Height(j, i)) << j << "," << i;
            ASSERT_EQ(a.WithoutData(j, i), b.WithoutData(j, i)) << j << "," << i;
        }
    }
}

// A block source that has no memory to give.
void* NoBlock(std::size_t) {
    return nullptr;
}
void GiveNothing(void*) {}

}  // namespace

// The bounds are the corners' extremes whichever order they come in; the cosine's edge is
// the first corner's, as the spacing has always taken it.
TEST(GridArea, SpacingSetsTheBoundsFromCornersInAnyOrder) {
    const struct {
        const char* name;
        double lat1, lon1, lat2, lon2;
        bool scaledAtNorth;
    } cases[] = {
        {"south-west first", kSouth, kWest, kNorth, kEast, false},
        {"north-east first", kNorth, kEast, kSouth, kWest, true},
        {"north-west first", kNorth, kWest, kSouth, kEast, true},
        {"south-east first", kSouth, kEast, kNorth, kWest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainGrid grid = TileGrid();
        SetGridSpacing(grid, c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_EQ(grid.bounds.south, kSouth);
        EXPECT_EQ(grid.bounds.west, kWest);
        EXPECT_EQ(grid.bounds.north, kNorth);
        EXPECT_EQ(grid.bounds.east, kEast);
        EXPECT_EQ(grid.scaledAtNorth, c.scaledAtNorth);
    }
}

// Corners in degrees become whole cells: snapped outward, clipped to the grid, in any order;
// a corner a hair off a cell edge (degrees typed with 7 decimals) stays on it.
TEST(GridArea, DegreesTakeEveryCellTheyReachInto) {
    const TerrainGrid grid = TileGrid();
    const struct {
        const char* name;
        double lat1, lon1, lat2, lon2;  // seconds
        int32_t firstRow, firstCol, rows, cols;
    } cases[] = {
        {"the whole grid", kSouth, kWest, kNorth, kEast, 0, 0, 10, 15},
        {"exact cell edges", kSouth + 6, kWest + 9, kNorth - 3, kEast - 12, 1, 3, 7, 8},
        {"the same, corners swapped", kNorth - 3, kEast - 12, kSouth + 6, kWest + 9, 1, 3, 7, 8},
        {"inside cells: widened outward", kSouth + 5, kWest + 10, kNorth - 4, kEast - 11, 1, 3, 8,
         9},
        {"past the north-west corner: clipped", kNorth + 100, kWest - 100, kNorth - 4, kWest + 4, 0,
         0, 2, 2},
        {"past the south-east corner: clipped", kSouth + 1, kEast - 1, kSouth - 50, kEast + 50, 9,
         14, 1, 1},
        {"around the whole grid", kSouth - 1000, kWest - 1000, kNorth + 1000, kEast + 1000, 0, 0,
         10, 15},
        {"a point: the cell it lies in", kSouth + 16, kWest + 20, kSouth + 16, kWest + 20, 4, 6, 1,
         1},
        {"7 decimals short of the edges", kSouth + 6 + 0.00018, kWest + 9 - 0.00018,
         kNorth - 3 - 0.00018, kEast - 12 + 0.00018, 1, 3, 7, 8},
        {"a fiftieth of a cell past the edges", kSouth + 6 - 0.06, kWest + 9 - 0.06,
         kNorth - 3 + 0.06, kEast - 12 + 0.06, 0, 2, 9, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<GridArea> area =
            AreaOfDegrees(grid, Degrees(c.lat1), Degrees(c.lon1), Degrees(c.lat2), Degrees(c.lon2));
        ASSERT_TRUE(area) << area.Failure().text;
        ExpectArea(area.Value(), c.firstRow, c.firstCol, c.rows, c.cols);
        const Result<GridArea> inSeconds = AreaOfSeconds(grid, c.lat1, c.lon1, c.lat2, c.lon2);
        ASSERT_TRUE(inSeconds);
        ExpectArea(inSeconds.Value(), c.firstRow, c.firstCol, c.rows, c.cols);
    }
}

// One rule at every edge: at each corner and on each edge of the grid, a point, a tiny area
// inside the cell there and a point a hair outside (both closer to the edge than a hundredth of
// a cell) take that one cell, and a point a tenth of a cell outside is refused, alike at the
// near edges (north, west) and the far ones (south, east). On an edge between cells a point
// takes the cell south or east of it.
TEST(GridArea, EveryEdgeAndCornerTakesItsCellAlike) {
    const TerrainGrid grid = TileGrid();
    const struct {
        const char* name;
        double lat, lon;   // seconds, on the edge or corner
        int inLat, inLon;  // which way the grid lies from there: +1 north, +1 east
        int32_t row, col;  // the cell there
    } places[] = {
        {"north-west corner", kNorth, kWest, -1, 1, 0, 0},
        {"north-east corner", kNorth, kEast, -1, -1, 0, 14},
        {"south-west corner", kSouth, kWest, 1, 1, 9, 0},
        {"south-east corner", kSouth, kEast, 1, -1, 9, 14},
        {"north edge", kNorth, kWest + 22, -1, 0, 0, 7},
        {"south edge", kSouth, kWest + 22, 1, 0, 9, 7},
        {"west edge", kSouth + 16, kWest, 0, 1, 4, 0},
        {"east edge", kSouth + 16, kEast, 0, -1, 4, 14},
        {"an edge between cells, both ways", kNorth - 6, kWest + 9, 0, 0, 2, 3},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        // 0.01" is a three-hundredth of these 3" cells, 0.3" a tenth.
        const struct {
            const char* name;
            double from, to;  // seconds inward from the place, both corners
            bool inside;
        } offsets[] = {
            {"a point on it", 0, 0, true},
            {"a tiny area just inside", 0.01, 0.015, true},
            {"a point a hair outside", -0.01, -0.01, true},
            {"a point a tenth of a cell outside", -0.3, -0.3, false},
        };
        for (const auto& o : offsets) {
            SCOPED_TRACE(o.name);
            if (!o.inside && p.inLat == 0 && p.inLon == 0) continue;  // no outside between cells
            const Result<GridArea> area =
                AreaOfSeconds(grid, p.lat + p.inLat * o.from, p.lon + p.inLon * o.from,
                              p.lat + p.inLat * o.to, p.lon + p.inLon * o.to);
            if (!o.inside) {
                ASSERT_FALSE(area);
                EXPECT_EQ(area.Failure().kind, FaultKind::BadArea);
                continue;
            }
            ASSERT_TRUE(area) << area.Failure().text;
            ExpectArea(area.Value(), p.row, p.col, 1, 1);
        }
    }
}

// What cannot be an area is refused with what the user needs: outside, the grid's corners.
TEST(GridArea, RefusalsSayWhy) {
    const TerrainGrid grid = TileGrid();
    const std::string outside =
        "the area lies outside the grid, whose corners are 35.333333333,138.5 (south-west) and "
        "35.341666667,138.5125 (north-east)";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double lat1, lon1, lat2, lon2;  // seconds
        std::string text;
    } cases[] = {
        {"north of the grid", kNorth + 1, kWest, kNorth + 60, kEast, outside},
        {"east of the grid", kSouth, kEast + 1, kNorth, kEast + 9, outside},
        {"touching the south edge from outside", kSouth - 30, kWest, kSouth, kEast, outside},
        {"touching the west edge from outside", kSouth, kWest - 30, kNorth, kWest, outside},
        {"not a number", nan, kWest, kNorth, kEast, "the area's corners are not numbers"},
        {"infinite", kSouth, kWest, kNorth, inf, "the area's corners are not numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<GridArea> area = AreaOfSeconds(grid, c.lat1, c.lon1, c.lat2, c.lon2);
        ASSERT_FALSE(area);
        EXPECT_EQ(area.Failure().kind, FaultKind::BadArea);
        EXPECT_EQ(area.Failure().text, c.text);
    }
    const Result<GridArea> far = AreaOfDegrees(grid, 40, 140, 41, 141);
    ASSERT_FALSE(far);
    EXPECT_EQ(far.Failure().text, outside);
    EXPECT_EQ(far.Failure().details,
              (std::vector<std::string>{"35.333333333", "138.5", "35.341666667", "138.5125"}));

    // A mesh file whose corners share a latitude lies nowhere one could choose from.
    TerrainGrid flat = TileGrid();
    SetGridSpacing(flat, kSouth, kWest, kSouth, kEast);
    const Result<GridArea> none = AreaOfSeconds(flat, kSouth, kWest, kNorth, kEast);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Failure().kind, FaultKind::BadArea);
    EXPECT_EQ(none.Failure().text, "the grid has no extent on the earth to choose an area from");
}

// An area's bounds are its cells' outer edges, exact for cells of whole seconds; the grid's
// own edges are its bounds as they are.
TEST(GridArea, BoundsOfAnAreaAreItsCellEdges) {
    const TerrainGrid grid = TileGrid();
    const struct {
        const char* name;
        GridArea area;
        double south, west, north, east;
    } cases[] = {
        {"whole", {0, 0, 10, 15}, kSouth, kWest, kNorth, kEast},
        {"inner", {1, 3, 7, 8}, kSouth + 6, kWest + 9, kNorth - 3, kEast - 12},
        {"one cell in the south-east", {9, 14, 1, 1}, kSouth, kEast - 3, kSouth + 3, kEast},
        {"first row", {0, 0, 1, 15}, kNorth - 3, kWest, kNorth, kEast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GeoBounds b = BoundsOfArea(grid, c.area);
        EXPECT_EQ(b.south, c.south);
        EXPECT_EQ(b.west, c.west);
        EXPECT_EQ(b.north, c.north);
        EXPECT_EQ(b.east, c.east);
    }
    ExpectArea(WholeGrid(grid), 0, 0, 10, 15);
}

// A part is the grid a file of just that part would give: the heights of its rows and
// columns (not transposed, not shifted by one), its own corners and the spacing from them.
TEST(GridArea, CropIsTheGridOfThePartAlone) {
    const TerrainGrid grid = TileGrid();
    const GridArea area{2, 5, 4, 7};
    const Result<TerrainGrid> part = CropGrid(grid, area);
    ASSERT_TRUE(part) << part.Failure().text;
    ASSERT_EQ(part->cols, 7);
    ASSERT_EQ(part->rows, 4);
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(part->Height(j, i), static_cast<float>(((j + 2) * 100 + i + 5) * 0.001));
        }
    }
    TerrainGrid expected = MakeGrid(7, 4);
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 7; ++i) expected.Row(j)[i] = grid.Height(j + 2, i + 5);
    }
    SetGridSpacing(expected, kSouth + 12, kWest + 15, kNorth - 6, kWest + 36);
    expected.usable = true;
    expected.sourcePath = "tile.xml";
    ExpectSameGrid(part.Value(), expected);

    // The whole grid gives the grid again, also when its spacing was scaled on its north edge.
    for (const bool north : {false, true}) {
        SCOPED_TRACE(north ? "scaled at the north edge" : "scaled at the south edge");
        TerrainGrid source = TileGrid();
        if (north) SetGridSpacing(source, kNorth, kWest, kSouth, kEast);
        const Result<TerrainGrid> whole = CropGrid(source, WholeGrid(source));
        ASSERT_TRUE(whole);
        ExpectSameGrid(whole.Value(), source);
    }

    // A part of a north-first sheet is scaled on its own north edge.
    TerrainGrid northFirst = TileGrid();
    SetGridSpacing(northFirst, kNorth, kEast, kSouth, kWest);
    const Result<TerrainGrid> northPart = CropGrid(northFirst, area);
    ASSERT_TRUE(northPart);
    TerrainGrid sized = MakeGrid(7, 4);
    SetGridSpacing(sized, kNorth - 6, kWest + 36, kSouth + 12, kWest + 15);
    EXPECT_EQ(northPart->cellSizeX, sized.cellSizeX);
    EXPECT_TRUE(northPart->scaledAtNorth);
}

// Rows without a data line stay marked in the part, and a part with none of them has no marks,
// as a reader leaves a file whose rows all have data.
TEST(GridArea, CropCutsTheRowsWithoutData) {
    TerrainGrid grid = TileGrid();
    grid.rowWithoutData.assign(10, false);
    grid.rowWithoutData[3] = true;
    grid.rowWithoutData[8] = true;
    const Result<TerrainGrid> across = CropGrid(grid, GridArea{2, 0, 3, 15});
    ASSERT_TRUE(across);
    EXPECT_EQ(across->rowWithoutData, (std::vector<bool>{false, true, false}));
    const Result<TerrainGrid> between = CropGrid(grid, GridArea{4, 0, 4, 15});
    ASSERT_TRUE(between);
    EXPECT_TRUE(between->rowWithoutData.empty());
}

// The points without data go with the part, each to its place, wherever the part's rows and
// the grid's begin within their words of bits; a part without one takes no room for them. The
// count of an area is that of its points, rows without data whole.
TEST(GridArea, CropAndCountKeepThePointsWithoutData) {
    TerrainGrid grid = TileGrid(203, 37);  // rows of 203 points: every row starts mid-word
    grid.noData.Reserve(grid.PointCount());
    const auto marked = [](int32_t j, int32_t i) {
        return (i * 7 + j * 3) % 11 == 0 || (j == 20 && i >= 30 && i < 190);
    };
    for (int32_t j = 0; j < grid.rows; ++j) {
        for (int32_t i = 0; i < grid.cols; ++i) {
            if (!marked(j, i)) continue;
            grid.Row(j)[i] = kNoHeightKm;
            grid.noData.Add(static_cast<std::size_t>(j) * grid.cols + i);
        }
    }
    const GridArea areas[] = {
        {0, 0, 37, 203}, {5, 1, 20, 130}, {19, 63, 3, 66},
        {20, 64, 1, 64}, {2, 201, 30, 2}, {0, 0, 1, 1},
    };
    for (const GridArea& area : areas) {
        SCOPED_TRACE(std::to_string(area.firstRow) + "," + std::to_string(area.firstCol) + " " +
                     std::to_string(area.rows) + "x" + std::to_string(area.cols));
        const Result<TerrainGrid> part = CropGrid(grid, area);
        ASSERT_TRUE(part);
        int64_t count = 0;
        for (int32_t j = 0; j < area.rows; ++j) {
            for (int32_t i = 0; i < area.cols; ++i) {
                const bool expected = marked(area.firstRow + j, area.firstCol + i);
                count += expected ? 1 : 0;
                ASSERT_EQ(part->WithoutData(j, i), expected) << j << "," << i;
            }
        }
        EXPECT_EQ(CountWithoutData(grid, area), count);
        EXPECT_EQ(CountWithoutData(part.Value(), WholeGrid(part.Value())), count);
        EXPECT_EQ(part->noData.Bytes(), count == 0 ? 0u : (part->PointCount() + 63) / 64 * 8);
    }
    // Rows without data count whole, beside the points marked in the others.
    grid.rowWithoutData.assign(37, false);
    grid.rowWithoutData[6] = true;
    const GridArea across{5, 10, 3, 50};
    int64_t count = 50;  // row 6
    for (const int32_t j : {5, 7})
        for (int32_t i = 10; i < 60; ++i) count += marked(j, i) ? 1 : 0;
    EXPECT_EQ(CountWithoutData(grid, across), count);
    const Result<TerrainGrid> part = CropGrid(grid, across);
    ASSERT_TRUE(part);
    EXPECT_TRUE(part->WithoutData(1, 0));
    EXPECT_EQ(CountWithoutData(part.Value(), WholeGrid(part.Value())), count);
}

TEST(GridArea, CropRefusesWhatIsNotAPart) {
    const TerrainGrid grid = TileGrid();
    const GridArea bad[] = {
        {0, 0, 0, 15}, {0, 0, 10, 0}, {-1, 0, 2, 2},  {0, -1, 2, 2},
        {9, 0, 2, 2},  {0, 14, 2, 2}, {0, 0, 11, 15},
    };
    for (const GridArea& area : bad) {
        const Result<TerrainGrid> part = CropGrid(grid, area);
        ASSERT_FALSE(part);
        EXPECT_EQ(part.Failure().kind, FaultKind::BadArea);
    }
    // Without memory for the part's heights.
    const GridBlockSource none{NoBlock, GiveNothing};
    SetGridBlockSource(&none);
    const Result<TerrainGrid> part = CropGrid(grid, GridArea{0, 0, 2, 2});
    SetGridBlockSource(nullptr);
    ASSERT_FALSE(part);
    EXPECT_EQ(part.Failure().kind, FaultKind::NotEnoughMemory);
}

TEST(GridArea, DegreesAreWrittenAsTheyAreTyped) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {127200, "35.333333333"}, {498600, "138.5"}, {0, "0"},       {3600, "1"},
        {-1800, "-0.5"},          {0.000001, "0"},   {45, "0.0125"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDegrees(c.seconds), c.text) << c.seconds;
}
