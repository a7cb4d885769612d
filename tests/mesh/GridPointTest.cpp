#include "PrepareMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "GridLayout.h"
#include "TerrainGrid.h"

namespace {

// A grid with cells of 1 km laid out so that point (i, j) lies at x = -i, z = j (x falling
// along a row and z rising across the rows, as every grid is laid out), heights in km from
// height(i, j).
template <typename Height>
TerrainGrid BuildGrid(int32_t cols, int32_t rows, Height height) {
    TerrainGrid grid = MakeGrid(cols, rows);
    grid.cellSizeX = 1000.0;
    grid.cellSizeY = 1000.0;
    grid.halfWidth = 0.0;
    grid.halfDepth = rows - 1;
    if (!grid.heights) return grid;
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < cols; ++i) grid.Row(j)[i] = static_cast<float>(height(i, j));
    }
    grid.usable = true;
    return grid;
}

void ExpectUp(const GridVertex& p, int32_t i, int32_t j) {
    EXPECT_EQ(p.nx, 0.0f) << i << "," << j;
    EXPECT_EQ(p.ny, 1.0f) << i << "," << j;
    EXPECT_EQ(p.nz, 0.0f) << i << "," << j;
}

// Each point's normal is that of the cell whose first corner it is: the edges to the next
// point of the row and to the same point of the next row. Points of the last row and column
// have no such cell and face up. Position, height and texture coordinates come from the
// layout and the grid, unchanged.
TEST(GridPoint, UniformSlopes) {
    const double r5 = std::sqrt(5.0);
    const double r21 = std::sqrt(21.0);
    const struct {
        const char* name;
        double (*height)(int i, int j);
        double nx, ny, nz;
    } cases[] = {
        {"flat", [](int, int) { return 0.25; }, 0, 1, 0},
        {"rising across the rows", [](int, int j) { return 0.5 * j; }, 0, 2 / r5, -1 / r5},
        {"rising along a row", [](int i, int) { return 0.5 * i; }, 1 / r5, 2 / r5, 0},
        {"rising both ways", [](int i, int j) { return 0.5 * i + 0.25 * j; }, 2 / r21, 4 / r21,
         -1 / r21},
        {"falling across the rows", [](int, int j) { return -2.0 * j; }, 0, 1 / r5, 2 / r5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainGrid grid = BuildGrid(6, 4, c.height);
        ASSERT_NE(grid.heights, nullptr);
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t i = 0; i < 6; ++i) {
                const GridVertex p = GridPoint(grid, j, i);
                EXPECT_EQ(p.x, static_cast<float>(-i));
                EXPECT_EQ(p.z, static_cast<float>(j));
                EXPECT_EQ(p.y, static_cast<float>(c.height(i, j)));
                EXPECT_EQ(p.s, ColumnS(grid, i));
                EXPECT_EQ(p.t, RowT(grid, j));
                if (i == 5 || j == 3) {
                    ExpectUp(p, i, j);
                    continue;
                }
                EXPECT_FLOAT_EQ(p.nx, static_cast<float>(c.nx)) << i << "," << j;
                EXPECT_FLOAT_EQ(p.ny, static_cast<float>(c.ny)) << i << "," << j;
                EXPECT_FLOAT_EQ(p.nz, static_cast<float>(c.nz)) << i << "," << j;
            }
        }
    }
}

// Each normal comes from its own cell: a single raised point tilts only the cells that it is
// a corner of as P, Q or R, and the normals are not averaged.
TEST(GridPoint, EachNormalBelongsToItsCell) {
    const TerrainGrid grid =
        BuildGrid(5, 5, [](int i, int j) { return i == 2 && j == 2 ? 1.0 : 0.0; });
    ASSERT_NE(grid.heights, nullptr);
    const struct {
        int i, j;
        float nx, ny, nz;
    } expected[] = {
        {2, 2, -1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)},  // P raised
        {1, 2, 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 0},                     // Q raised
        {2, 1, 0, 1 / std::sqrt(2.0f), -1 / std::sqrt(2.0f)},                    // R raised
        {1, 1, 0, 1, 0},
        {3, 2, 0, 1, 0},
        {2, 3, 0, 1, 0},
    };
    for (const auto& e : expected) {
        const GridVertex p = GridPoint(grid, e.j, e.i);
        EXPECT_FLOAT_EQ(p.nx, e.nx) << e.i << "," << e.j;
        EXPECT_FLOAT_EQ(p.ny, e.ny) << e.i << "," << e.j;
        EXPECT_FLOAT_EQ(p.nz, e.nz) << e.i << "," << e.j;
    }
}

// Cells without a normal face up: zero spacing makes every edge vertical or empty, and a row
// without data faces up whatever the heights around it. No NaN comes out anywhere, and every
// normal is of unit length.
TEST(GridPoint, CellsWithoutANormalFaceUp) {
    TerrainGrid flat = BuildGrid(10, 4, [](int i, int) { return 0.001 * (i + 1); });
    flat.cellSizeX = 0.0;
    flat.cellSizeY = 0.0;
    flat.halfDepth = 0.0;
    TerrainGrid gap = BuildGrid(10, 4, [](int, int j) { return j == 1 ? kNoHeightKm : 0.1 * j; });
    gap.rowWithoutData = {false, true, false, false};
    for (const TerrainGrid* grid : {&flat, &gap}) {
        ASSERT_NE(grid->heights, nullptr);
        for (int32_t j = 0; j < 4; ++j) {
            for (int32_t i = 0; i < 10; ++i) {
                const GridVertex p = GridPoint(*grid, j, i);
                ASSERT_TRUE(std::isfinite(p.nx) && std::isfinite(p.ny) && std::isfinite(p.nz))
                    << i << "," << j;
                EXPECT_NEAR(std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz), 1.0, 1e-6)
                    << i << "," << j;
                if (grid == &flat) ExpectUp(p, i, j);
            }
        }
    }
    for (int32_t i = 0; i < 10; ++i) {
        const GridVertex p = GridPoint(gap, 1, i);
        ExpectUp(p, i, 1);
        // The row lies where the layout puts it, at the sea marker, with its texture coordinates.
        EXPECT_EQ(p.x, ColumnX(gap, i));
        EXPECT_EQ(p.z, RowZ(gap, 1));
        EXPECT_EQ(p.y, kNoHeightKm);
        EXPECT_EQ(p.s, ColumnS(gap, i));
        EXPECT_EQ(p.t, RowT(gap, 1));
        // The row before it keeps its own cell's normal, which reaches down to the marker
        // (but for its last column, which has no cell).
        if (i < 9) {
            EXPECT_LT(GridPoint(gap, 0, i).ny, 1.0f) << i;
        }
    }
}

// Steep and shallow slopes on cells from a metre to a kilometre: every normal is finite, of
// unit length, and points up.
TEST(GridPoint, NormalsAreUnitAndUpOnAnySlope) {
    const double spacings[] = {1.0, 46.3, 1000.0};
    const double slopes[] = {1e-6, 0.05, 1.0, 50.0, 1e4};
    for (double spacing : spacings) {
        for (double slope : slopes) {
            TerrainGrid grid =
                BuildGrid(3, 3, [&](int i, int j) { return slope * (i * i - 2.0 * j) * 0.001; });
            grid.cellSizeX = spacing;
            grid.cellSizeY = spacing * 0.8;
            grid.halfWidth = spacing * 3 * 0.0005;
            grid.halfDepth = spacing * 0.8 * 3 * 0.0005;
            for (int32_t j = 0; j < 2; ++j) {
                for (int32_t i = 0; i < 2; ++i) {
                    const GridVertex p = GridPoint(grid, j, i);
                    const double length =
                        std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
                    EXPECT_NEAR(length, 1.0, 1e-6) << spacing << " m, slope " << slope;
                    EXPECT_GT(p.ny, 0.0f) << spacing << " m, slope " << slope;
                }
            }
        }
    }
}

// A single row or a single column has no cell: every point faces up.
TEST(GridPoint, OneRowOrOneColumnFacesUp) {
    const TerrainGrid row = BuildGrid(8, 1, [](int i, int) { return 0.5 * i; });
    for (int32_t i = 0; i < 8; ++i) ExpectUp(GridPoint(row, 0, i), i, 0);
    const TerrainGrid column = BuildGrid(1, 6, [](int, int j) { return 0.5 * j; });
    for (int32_t j = 0; j < 6; ++j) ExpectUp(GridPoint(column, j, 0), 0, j);
}

// A grid without heights has no points to take: the prepared mesh is empty, and nothing is
// read.
TEST(GridPoint, GridWithoutHeightsMakesAnEmptyMesh) {
    TerrainGrid grid;
    grid.cols = 5;
    grid.rows = 5;
    OutputOptions options;
    options.outCols = 5;
    options.outRows = 5;
    EXPECT_TRUE(PrepareMesh(grid, options).Empty());
}

}  // namespace
