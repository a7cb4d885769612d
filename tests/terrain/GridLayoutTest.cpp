#include "GridLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kMetresPerSecond = 30.864197530864196;
constexpr double kRadiansPerSecond = 4.84813681109536e-06;

// A grid of cols x rows points without heights: the layout needs only its size and spacing.
TerrainGrid Sized(int32_t cols, int32_t rows) {
    TerrainGrid grid;
    grid.cols = cols;
    grid.rows = rows;
    return grid;
}

// The sheet from 35 00 00 N 139 00 00 E to 35 05 00 N 139 07 30 E, in seconds of arc.
constexpr double kSouth = 126000;
constexpr double kWest = 500400;
constexpr double kNorth = 126300;
constexpr double kEast = 500850;

// Spacing for a range of corner pairs and point counts. With lat1 at the equator the cosine
// is exactly 1, so the ratios below are exact.
TEST(GridLayout, CellSpacingFromTheCorners) {
    const double sheetY = 300 * kMetresPerSecond / 200;
    const double sheetX = std::cos(kSouth * kRadiansPerSecond) * kMetresPerSecond * 450 / 200;
    const struct {
        const char* name;
        int32_t cols, rows;
        double lat1, lon1, lat2, lon2;
        double cellSizeX, cellSizeY;
    } cases[] = {
        {"sheet", 200, 200, kSouth, kWest, kNorth, kEast, sheetX, sheetY},
        // The longitude span is scaled by the cosine of the first corner's latitude, so with
        // the corners swapped the cells come out 0.1 % narrower.
        {"swapped corners", 200, 200, kNorth, kEast, kSouth, kWest,
         std::cos(kNorth * kRadiansPerSecond) * kMetresPerSecond * 450 / 200, sheetY},
        {"columns and rows differ", 250, 150, kSouth, kWest, kNorth, kEast,
         std::cos(kSouth * kRadiansPerSecond) * kMetresPerSecond * 450 / 250,
         300 * kMetresPerSecond / 150},
        {"fractions of a second", 4, 3, 0, 0, 7.5, 11.25, kMetresPerSecond * 11.25 / 4,
         7.5 * kMetresPerSecond / 3},
        {"equal longitudes", 200, 200, kSouth, kWest, kNorth, kWest, sheetY, sheetY},
        {"equal latitudes", 200, 200, kSouth, kWest, kSouth, kEast, 0.0, 0.0},
        {"no span at all", 200, 200, kSouth, kWest, kSouth, kWest, 0.0, 0.0},
        {"two to one", 200, 200, 0, 0, 10, 20, 20 * kMetresPerSecond / 200,
         10 * kMetresPerSecond / 200},
        {"one to two", 200, 200, 0, 0, 20, 10, 10 * kMetresPerSecond / 200,
         20 * kMetresPerSecond / 200},
        {"two and a half to one", 200, 200, 0, 0, 10, 25, 10 * kMetresPerSecond / 200,
         10 * kMetresPerSecond / 200},
        {"one to two and a half", 200, 200, 0, 0, 25, 10, 25 * kMetresPerSecond / 200,
         25 * kMetresPerSecond / 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainGrid grid = Sized(c.cols, c.rows);
        SetGridSpacing(grid, c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_EQ(grid.cellSizeX, c.cellSizeX);
        EXPECT_EQ(grid.cellSizeY, c.cellSizeY);
        EXPECT_EQ(grid.halfWidth, c.cellSizeX * c.cols * 0.0005);
        EXPECT_EQ(grid.halfDepth, c.cellSizeY * c.rows * 0.0005);
        EXPECT_FALSE(std::signbit(grid.cellSizeX));
        EXPECT_FALSE(std::signbit(grid.cellSizeY));
    }
}

// The 200 x 200 sheet: cells of about 57 m by 46 m, the first point in the north-west (x
// largest, z smallest), x falling along a row and z rising across the rows.
TEST(GridLayout, PointsOfATwentyFiveThousandSheet) {
    TerrainGrid grid = Sized(200, 200);
    SetGridSpacing(grid, kSouth, kWest, kNorth, kEast);
    EXPECT_NEAR(grid.cellSizeY, 46.3, 0.05);
    EXPECT_NEAR(grid.cellSizeX, 56.9, 0.05);
    EXPECT_NEAR(grid.halfWidth, 5.69, 0.005);
    EXPECT_NEAR(grid.halfDepth, 4.63, 0.005);

    EXPECT_EQ(ColumnX(grid, 0), static_cast<float>(grid.halfWidth));
    EXPECT_EQ(RowZ(grid, 0), static_cast<float>(-199 * grid.cellSizeY * 0.001 + grid.halfDepth));
    EXPECT_NEAR(RowZ(grid, 0), -4.58, 0.005);
    EXPECT_EQ(ColumnX(grid, 199),
              static_cast<float>(grid.halfWidth - 199 * grid.cellSizeX * 0.001));
    EXPECT_NEAR(ColumnX(grid, 199), -5.63, 0.005);
    EXPECT_EQ(RowZ(grid, 199), static_cast<float>(grid.halfDepth));
    for (int32_t k = 1; k < 200; ++k) {
        EXPECT_LT(ColumnX(grid, k), ColumnX(grid, k - 1)) << k;
        EXPECT_GT(RowZ(grid, k), RowZ(grid, k - 1)) << k;
    }
}

// Texture coordinates and positions at the edges: s 0 on the first column and 1 on the last,
// t 1 on the first row and 0 on the last, the first column at halfWidth and the last row at
// halfDepth, in grids of several shapes, a single row and a single column included.
TEST(GridLayout, EdgesOfTheGrid) {
    const struct { int32_t cols, rows; } shapes[] = {{12, 7}, {10, 1}, {1, 5}, {999, 999}, {2, 2}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.cols << " x " << shape.rows);
        TerrainGrid grid = Sized(shape.cols, shape.rows);
        SetGridSpacing(grid, kSouth, kWest, kNorth, kEast);
        const int32_t lastCol = shape.cols - 1;
        const int32_t lastRow = shape.rows - 1;
        EXPECT_EQ(ColumnS(grid, 0), 0.0f);
        EXPECT_EQ(ColumnX(grid, 0), static_cast<float>(grid.halfWidth));
        EXPECT_EQ(RowT(grid, 0), 1.0f);
        EXPECT_EQ(RowZ(grid, lastRow), static_cast<float>(grid.halfDepth));
        if (shape.cols > 1) {
            EXPECT_EQ(ColumnS(grid, lastCol), 1.0f);
        }
        // A single row is both the first and the last: it takes the first row's t.
        if (shape.rows > 1) {
            EXPECT_EQ(RowT(grid, lastRow), 0.0f);
        }
        for (int32_t i = 0; i < shape.cols; ++i) {
            EXPECT_EQ(ColumnS(grid, i),
                      static_cast<float>(i / static_cast<double>(shape.cols > 1 ? lastCol : 1)));
            EXPECT_EQ(ColumnX(grid, i),
                      static_cast<float>(grid.halfWidth - i * grid.cellSizeX * 0.001));
        }
        for (int32_t j = 0; j < shape.rows && shape.rows > 1; ++j) {
            EXPECT_EQ(RowT(grid, j), static_cast<float>(static_cast<double>(j) / -lastRow + 1));
            EXPECT_EQ(RowZ(grid, j),
                      static_cast<float>((j - lastRow) * grid.cellSizeY * 0.001 + grid.halfDepth));
        }
    }
    TerrainGrid grid = Sized(12, 7);
    EXPECT_FLOAT_EQ(RowT(grid, 3), 0.5f);
}

// Equal latitudes give zero spacing: every point lies at x = z = +0, never at -0, which
// a writer would print as "-0".
TEST(GridLayout, ZeroSpacingPutsEveryPointAtPlusZero) {
    TerrainGrid grid = Sized(20, 10);
    SetGridSpacing(grid, kSouth, kWest, kSouth, kEast);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(ColumnX(grid, i), 0.0f) << i;
        EXPECT_FALSE(std::signbit(ColumnX(grid, i))) << i;
    }
    for (int32_t j = 0; j < 10; ++j) {
        EXPECT_EQ(RowZ(grid, j), 0.0f) << j;
        EXPECT_FALSE(std::signbit(RowZ(grid, j))) << j;
    }
}

}  // namespace
