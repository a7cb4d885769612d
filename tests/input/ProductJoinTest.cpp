// DEM products of two spacings loaded together, as a user downloads them: DEM5A tiles over some
// of the 3rd meshes of the 2nd mesh 5238-74 in one zip, and DEM10B over the whole 2nd mesh (or
// beside it), each in the markup of a real download with heights of a smooth surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GsiTestFiles.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"

namespace {

// The two products' surfaces, metres, by latitude and longitude in seconds: the contours'
// surface lies a few metres off the laser's, so that which one a point took shows.
double Laser(double latitude, double longitude) {
    return 400 + 150 * std::sin(longitude / 61.0) * std::cos(latitude / 47.0) +
           0.002 * (longitude - 499000);
}
double Contours(double latitude, double longitude) {
    return Laser(latitude, longitude) + 6 + 3 * std::sin(latitude / 13.0);
}

// The 3rd meshes (row and column digits) of 523874 that have DEM5A: a ring with a hole and
// two apart, as rivers leave them.
const char* const kLaserMeshes[] = {"00", "01", "02", "10", "12", "20", "21", "22", "55", "77"};

std::string LaserZip() {
    std::vector<std::pair<std::string, std::string>> members;
    for (const char* mesh : kLaserMeshes) {
        const std::string code = std::string("523874") + mesh;
        members.push_back(
            {"FG-GML-5238-74-" + std::string(mesh) + "-DEM5A-20161001.xml",
             RealDemXml(RealProduct::Dem5A, code, SurfaceTuples(code, 225, 150, Laser))});
    }
    return ZipBytes(members);
}

std::string ContoursXml(const std::string& meshCode) {
    return RealDemXml(RealProduct::Dem10B, meshCode, SurfaceTuples(meshCode, 1125, 750, Contours));
}

class ProductJoin : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        laser = new std::string(GsiTempPath("FG-GML-5238-74-DEM5A.zip"));
        contours = new std::string(GsiTempPath("FG-GML-5238-74-DEM10B-20161001.xml"));
        beside = new std::string(GsiTempPath("FG-GML-5238-75-DEM10B-20161001.xml"));
        WriteBytes(*laser, LaserZip());
        WriteBytes(*contours, ContoursXml("523874"));
        WriteBytes(*beside, ContoursXml("523875"));
    }
    static void TearDownTestSuite() {
        for (std::string* path : {laser, contours, beside}) {
            std::remove(path->c_str());
            delete path;
        }
    }

    static TerrainGrid Load(const std::vector<std::string>& paths) {
        Result<TerrainGrid> grid = LoadTerrainInputs(paths);
        EXPECT_TRUE(grid) << grid.Failure().text;
        return grid ? std::move(grid.Value()) : TerrainGrid();
    }

    static inline std::string* laser = nullptr;
    static inline std::string* contours = nullptr;
    static inline std::string* beside = nullptr;
};

// Where grid's point (row, col) lies in part, a grid of the same spacing inside it; false
// when outside.
bool PointIn(const TerrainGrid& grid, const TerrainGrid& part, int row, int col, int& partRow,
             int& partCol) {
    const double cellY = (grid.bounds.north - grid.bounds.south) / grid.rows;
    const double cellX = (grid.bounds.east - grid.bounds.west) / grid.cols;
    partRow = row - static_cast<int>(std::lround((grid.bounds.north - part.bounds.north) / cellY));
    partCol = col - static_cast<int>(std::lround((part.bounds.west - grid.bounds.west) / cellX));
    return partRow >= 0 && partCol >= 0 && partRow < part.rows && partCol < part.cols;
}

// Whether the centre of grid's point (row, col) lies within part's bounds.
bool Covers(const TerrainGrid& part, const TerrainGrid& grid, int row, int col) {
    const double latitude =
        grid.bounds.north - (row + 0.5) * (grid.bounds.north - grid.bounds.south) / grid.rows;
    const double longitude =
        grid.bounds.west + (col + 0.5) * (grid.bounds.east - grid.bounds.west) / grid.cols;
    return latitude > part.bounds.south && latitude < part.bounds.north &&
           longitude > part.bounds.west && longitude < part.bounds.east;
}

// coarse's height (km) at the centre of grid's point (row, col), grid's cells half coarse's
// each way: bilinear between the four points around it, the edge continued beyond the outer
// points. Worked out apart from the join, from the coarse product loaded alone.
double Bilinear(const TerrainGrid& grid, const TerrainGrid& coarse, int row, int col) {
    const double cellY = (grid.bounds.north - grid.bounds.south) / grid.rows;
    const double cellX = (grid.bounds.east - grid.bounds.west) / grid.cols;
    const double y =
        (coarse.bounds.north - (grid.bounds.north - (row + 0.5) * cellY)) / (2 * cellY) - 0.5;
    const double x =
        (grid.bounds.west + (col + 0.5) * cellX - coarse.bounds.west) / (2 * cellX) - 0.5;
    const double v = std::clamp(y, 0.0, coarse.rows - 1.0);
    const double u = std::clamp(x, 0.0, coarse.cols - 1.0);
    const int r0 = std::min(static_cast<int>(v), coarse.rows - 2);
    const int c0 = std::min(static_cast<int>(u), coarse.cols - 2);
    const double tv = v - r0;
    const double tu = u - c0;
    auto at = [&](int r, int c) { return static_cast<double>(coarse.Height(r, c)); };
    return (1 - tv) * ((1 - tu) * at(r0, c0) + tu * at(r0, c0 + 1)) +
           tv * ((1 - tu) * at(r0 + 1, c0) + tu * at(r0 + 1, c0 + 1));
}

// Whether the point (row, col) of a grid over the 2nd mesh 523874 at 0.2" lies in a 3rd mesh
// with DEM5A.
bool UnderLaser(int row, int col) {
    const std::string mesh = {static_cast<char>('0' + 9 - row / 150),
                              static_cast<char>('0' + col / 225)};
    return std::find(std::begin(kLaserMeshes), std::end(kLaserMeshes), mesh) !=
           std::end(kLaserMeshes);
}

void ExpectProducts(const TerrainGrid& grid, const std::vector<GridProduct>& expected) {
    ASSERT_EQ(grid.products.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(grid.products[k].name, expected[k].name);
        EXPECT_EQ(grid.products[k].tiles, expected[k].tiles) << expected[k].name;
        EXPECT_EQ(grid.products[k].points, expected[k].points) << expected[k].name;
        EXPECT_EQ(grid.products[k].interpolated, expected[k].interpolated) << expected[k].name;
    }
}

// The points under DEM5A keep its heights exactly (those of the zip loaded alone), every other
// point takes DEM10B's interpolated at it, and either order of the inputs gives the same grid.
TEST_F(ProductJoin, LaserWhereItIsContoursBetween) {
    const TerrainGrid joined = Load({*laser, *contours});
    const TerrainGrid laserAlone = Load({*laser});
    const TerrainGrid contoursAlone = Load({*contours});
    ASSERT_EQ(joined.cols, 2250);
    ASSERT_EQ(joined.rows, 1500);
    EXPECT_EQ(joined.bounds.south, contoursAlone.bounds.south);
    EXPECT_EQ(joined.bounds.east, contoursAlone.bounds.east);
    EXPECT_NEAR(joined.cellSizeX, laserAlone.cellSizeX, 1e-9);  // both from one south edge
    EXPECT_NEAR(joined.cellSizeY, laserAlone.cellSizeY, 1e-9);
    long laserPoints = 0;
    long contourPoints = 0;
    for (int j = 0; j < joined.rows; ++j) {
        for (int i = 0; i < joined.cols; ++i) {
            const float h = joined.Height(j, i);
            int r = 0;
            int c = 0;
            if (UnderLaser(j, i)) {
                ASSERT_TRUE(PointIn(joined, laserAlone, j, i, r, c)) << j << "," << i;
                ASSERT_EQ(h, laserAlone.Height(r, c)) << j << "," << i;
                ++laserPoints;
            } else {
                ASSERT_NEAR(h, Bilinear(joined, contoursAlone, j, i), 1e-6) << j << "," << i;
                ++contourPoints;
            }
        }
    }
    EXPECT_EQ(laserPoints, 10 * 225 * 150);
    ExpectProducts(joined, {{"DEM5A", 10, laserPoints, false}, {"DEM10B", 1, contourPoints, true}});
    // The two surfaces differ by 3 to 9 m: a point taken from the wrong one would show.
    EXPECT_GT(std::abs(joined.Height(1499, 0) - Bilinear(joined, contoursAlone, 1499, 0)), 0.002);

    const TerrainGrid reversed = Load({*contours, *laser});
    ASSERT_EQ(reversed.PointCount(), joined.PointCount());
    EXPECT_EQ(std::memcmp(reversed.heights.get(), joined.heights.get(),
                          joined.PointCount() * sizeof(float)),
              0);
    EXPECT_EQ(reversed.cellSizeX, joined.cellSizeX);
    EXPECT_EQ(reversed.cellSizeY, joined.cellSizeY);
    ExpectProducts(reversed,
                   {{"DEM5A", 10, laserPoints, false}, {"DEM10B", 1, contourPoints, true}});
    EXPECT_EQ(reversed.inputs[0].path, *contours);
}

// DEM10B of the next 2nd mesh east, beside the DEM5A tiles and over none of them: each keeps
// its own place, and the 3rd meshes between (523874's columns 8 and 9) have no data.
TEST_F(ProductJoin, ContoursBesideTheLaser) {
    const TerrainGrid joined = Load({*beside, *laser});
    const TerrainGrid laserAlone = Load({*laser});
    const TerrainGrid besideAlone = Load({*beside});
    // The DEM5A tiles span 8 x 8 3rd meshes from 523874's south-west corner; 523875 lies east
    // of 523874, whose last two columns of 3rd meshes are between.
    ASSERT_EQ(joined.cols, 2250 + 2250);
    ASSERT_EQ(joined.rows, 1500);
    EXPECT_EQ(joined.bounds.west, laserAlone.bounds.west);
    EXPECT_EQ(joined.bounds.east, besideAlone.bounds.east);
    long between = 0;
    for (int j = 0; j < joined.rows; ++j) {
        for (int i = 0; i < joined.cols; ++i) {
            const float h = joined.Height(j, i);
            int r = 0;
            int c = 0;
            if (Covers(besideAlone, joined, j, i)) {
                ASSERT_NEAR(h, Bilinear(joined, besideAlone, j, i), 1e-6) << j << "," << i;
                ASSERT_FALSE(joined.WithoutData(j, i)) << j << "," << i;
            } else if (UnderLaser(j, i)) {
                ASSERT_TRUE(PointIn(joined, laserAlone, j, i, r, c));
                ASSERT_EQ(h, laserAlone.Height(r, c)) << j << "," << i;
                ASSERT_FALSE(joined.WithoutData(j, i)) << j << "," << i;
            } else {
                // No product covers it: no data, not the sea.
                ASSERT_EQ(h, kNoHeightKm) << j << "," << i;
                ASSERT_TRUE(joined.WithoutData(j, i)) << j << "," << i;
                if (i >= 8 * 225) ++between;
            }
        }
    }
    EXPECT_EQ(between, 2 * 225 * 1500);
    ExpectProducts(joined,
                   {{"DEM5A", 10, 10 * 225 * 150, false}, {"DEM10B", 1, 2250 * 1500, true}});
}

}  // namespace
