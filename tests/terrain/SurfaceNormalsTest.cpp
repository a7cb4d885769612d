#include "SurfaceNormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElevationReader.h"
#include "TerrainTestFiles.h"

namespace {

// Lays out a grid with cells of 1 km, x falling along a row and z rising across the rows as
// the reader lays them out, heights from height(i, j), and a marker normal that the pass
// must overwrite or, on the last row and column, leave alone.
template <typename Height>
void BuildGrid(int cols, int rows, Height height) {
    AllocateGrid(cols, rows);
    ASSERT_NE(terrainGrid.vertices, nullptr);
    terrainGrid.cols = cols;
    terrainGrid.rows = rows;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridVertex& v = terrainGrid.vertices[j * cols + i];
            v.x = static_cast<float>(-i);
            v.y = static_cast<float>(height(i, j));
            v.z = static_cast<float>(j);
            v.nx = v.ny = v.nz = 7.0f;
        }
    }
}

using SurfaceNormals = FreshGrid;

TEST_F(SurfaceNormals, UniformSlopes) {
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
        BuildGrid(6, 4, c.height);
        ComputeSurfaceNormals();
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 6; ++i) {
                const GridVertex& v = VertexAt(i, j);
                if (i == 5 || j == 3) {
                    EXPECT_EQ(v.nx, 7.0f) << i << "," << j;
                    EXPECT_EQ(v.ny, 7.0f) << i << "," << j;
                    EXPECT_EQ(v.nz, 7.0f) << i << "," << j;
                    continue;
                }
                EXPECT_FLOAT_EQ(v.nx, static_cast<float>(c.nx)) << i << "," << j;
                EXPECT_FLOAT_EQ(v.ny, static_cast<float>(c.ny)) << i << "," << j;
                EXPECT_FLOAT_EQ(v.nz, static_cast<float>(c.nz)) << i << "," << j;
                // Only the normal changes.
                EXPECT_EQ(v.x, static_cast<float>(-i));
                EXPECT_EQ(v.z, static_cast<float>(j));
                EXPECT_EQ(v.y, static_cast<float>(c.height(i, j)));
            }
        }
    }
}

// Each normal comes from its own cell: a single raised point tilts only the cells that it is
// a corner of, and the normals are not averaged.
TEST_F(SurfaceNormals, EachNormalBelongsToItsCell) {
    BuildGrid(5, 5, [](int i, int j) { return i == 2 && j == 2 ? 1.0 : 0.0; });
    ComputeSurfaceNormals();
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
        const GridVertex& v = VertexAt(e.i, e.j);
        EXPECT_FLOAT_EQ(v.nx, e.nx) << e.i << "," << e.j;
        EXPECT_FLOAT_EQ(v.ny, e.ny) << e.i << "," << e.j;
        EXPECT_FLOAT_EQ(v.nz, e.nz) << e.i << "," << e.j;
    }
}

// Rows without a data line lie all at the origin; a cell with two such corners has no normal
// and faces up. No NaN may come out anywhere, and every vertex has a unit normal, the last
// column of a row without a line included.
TEST_F(SurfaceNormals, CellsWithoutANormalFaceUp) {
    std::string gap = HeaderLine(10, 4, kSheetCorners, "1011") + "\n";
    for (int k = 0; k < 3; ++k) gap += DataLine(std::vector<int>(10, 100 * k + 50)) + "\n";
    std::string flat = HeaderLine(10, 4, "0350000139000003500001390730", "1111") + "\n";
    for (int k = 0; k < 4; ++k) flat += DataLine({10, 20, 30, 40, 50, 60, 70, 80, 90, 99}) + "\n";
    for (const std::string& text : {gap, flat}) {
        FreshGrid::SetUp();
        const std::string path = TempPath("normals.mem");
        WriteFile(path, text);
        ASSERT_EQ(LoadElevationFile(path), -1);
        ComputeSurfaceNormals();
        for (int r = 0; r < 40; ++r) {
            const GridVertex& v = terrainGrid.vertices[r];
            ASSERT_TRUE(std::isfinite(v.nx) && std::isfinite(v.ny) && std::isfinite(v.nz)) << r;
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-6) << r;
        }
    }
    // In the gap grid row 1 has no line, so each of its cells has P and Q both at the origin.
    FreshGrid::SetUp();
    const std::string path = TempPath("gap.mem");
    WriteFile(path, gap);
    ASSERT_EQ(LoadElevationFile(path), -1);
    ComputeSurfaceNormals();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(VertexAt(i, 1).nx, 0.0f);
        EXPECT_EQ(VertexAt(i, 1).ny, 1.0f);
        EXPECT_EQ(VertexAt(i, 1).nz, 0.0f);
    }
}

TEST_F(SurfaceNormals, ChangesNothingWithoutTwoRowsAndTwoColumns) {
    BuildGrid(8, 1, [](int i, int) { return 0.5 * i; });
    ComputeSurfaceNormals();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(VertexAt(i, 0).nx, 7.0f) << i;
    BuildGrid(1, 6, [](int, int j) { return 0.5 * j; });
    ComputeSurfaceNormals();
    for (int j = 0; j < 6; ++j) EXPECT_EQ(VertexAt(0, j).nx, 7.0f) << j;
    ReleaseGrid();
    terrainGrid.cols = 5;
    terrainGrid.rows = 5;
    ComputeSurfaceNormals();  // no block: nothing to do, nothing to touch
    EXPECT_EQ(terrainGrid.vertices, nullptr);
}

}  // namespace
