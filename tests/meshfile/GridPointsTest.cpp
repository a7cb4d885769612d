// The points of a loaded mesh file as a model takes them (GridPoint): rows without a data line
// lie where the layout puts them and face up, and nothing faces down or leaves the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElevationReader.h"
#include "GridLayout.h"
#include "MeshGenerator.h"
#include "MeshTestFiles.h"
#include "PrepareMesh.h"

namespace {

using GridPoints = PoisonedBlocks;

// Every point of grid at its place by the layout, with finite numbers and a unit normal that
// points up (every cell of a grid with spacing faces up: nothing can overhang in a height
// field); points of a row without data at the sea marker, facing straight up.
void ExpectSoundPoints(const TerrainGrid& grid) {
    for (int32_t j = 0; j < grid.rows; ++j) {
        for (int32_t i = 0; i < grid.cols; ++i) {
            const GridVertex p = GridPoint(grid, j, i);
            ASSERT_EQ(p.x, ColumnX(grid, i)) << i << "," << j;
            ASSERT_EQ(p.z, RowZ(grid, j)) << i << "," << j;
            ASSERT_EQ(p.s, ColumnS(grid, i)) << i << "," << j;
            ASSERT_EQ(p.t, RowT(grid, j)) << i << "," << j;
            ASSERT_EQ(p.y, grid.Height(j, i)) << i << "," << j;
            ASSERT_TRUE(std::isfinite(p.nx) && std::isfinite(p.ny) && std::isfinite(p.nz))
                << i << "," << j;
            ASSERT_NEAR(std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz),
                        1.0, 1e-6)
                << i << "," << j;
            ASSERT_GT(p.ny, 0.0f) << "faces down at " << i << "," << j;
            if (grid.RowWithoutData(j)) {
                ASSERT_EQ(p.y, kNoHeightKm) << i << "," << j;
                ASSERT_EQ(p.nx, 0.0f) << i << "," << j;
                ASSERT_EQ(p.ny, 1.0f) << i << "," << j;
                ASSERT_EQ(p.nz, 0.0f) << i << "," << j;
            }
        }
    }
}

// Row 1 has no line; the rows around it are land 5 to 25 m high, so a row left at the origin
// or at zero height would tilt their cells.
TEST_F(GridPoints, RowWithoutALineBetweenRowsOfLand) {
    std::string text = HeaderLine(10, 4, kSheetCorners, "1011") + "\n";
    for (int k = 0; k < 3; ++k) text += DataLine(std::vector<int>(10, 100 * k + 50)) + "\n";
    const std::string path = TempPath("gap.mem");
    WriteFile(path, text);
    const Result<TerrainGrid> grid = LoadElevationFile(path);
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_TRUE(grid->RowWithoutData(1));
    ExpectSoundPoints(grid.Value());
    // Row 0's cells reach down to row 1 at the sea marker: tilted towards it, not up.
    EXPECT_LT(GridPoint(grid.Value(), 0, 4).ny, 1.0f);
}

// A generated sheet of 200 x 150 points with 40 rows without a line, in runs and alone,
// the first and the last row among them.
TEST_F(GridPoints, GeneratedSheetWithFortyRowsWithoutALine) {
    MeshOptions options;
    options.cols = 200;
    options.rows = 150;
    options.coast = true;
    for (int j = 0; j < 10; ++j) options.omittedRows.push_back(j);
    for (int j = 20; j <= 120; j += 5) options.omittedRows.push_back(j);
    for (int j = 141; j < 150; ++j) options.omittedRows.push_back(j);
    ASSERT_EQ(options.omittedRows.size(), 40u);
    const std::string path = TempPath("rows-without-data.mem");
    ASSERT_TRUE(WriteMeshFile(path, options));
    const Result<TerrainGrid> grid = LoadElevationFile(path);
    ASSERT_TRUE(grid) << grid.Failure().text;
    int without = 0;
    for (int32_t j = 0; j < grid->rows; ++j) without += grid->RowWithoutData(j);
    EXPECT_EQ(without, 40);
    ExpectSoundPoints(grid.Value());
}

// Equal latitudes give zero spacing: no cell has a normal, and every point faces straight up.
TEST_F(GridPoints, ZeroSpacingFacesUp) {
    std::string text = HeaderLine(10, 4, "0350000139000003500001390730", "1111") + "\n";
    for (int k = 0; k < 4; ++k) text += DataLine({10, 20, 30, 40, 50, 60, 70, 80, 90, 99}) + "\n";
    const std::string path = TempPath("flat.mem");
    WriteFile(path, text);
    const Result<TerrainGrid> grid = LoadElevationFile(path);
    ASSERT_TRUE(grid) << grid.Failure().text;
    ASSERT_EQ(grid->cellSizeX, 0.0);
    for (int32_t j = 0; j < 4; ++j) {
        for (int32_t i = 0; i < 10; ++i) {
            const GridVertex p = GridPoint(grid.Value(), j, i);
            EXPECT_EQ(p.nx, 0.0f) << i << "," << j;
            EXPECT_EQ(p.ny, 1.0f) << i << "," << j;
            EXPECT_EQ(p.nz, 0.0f) << i << "," << j;
        }
    }
}

}  // namespace
