// A small input with a fine bound costs what the triangle budget allows and no more: a
// checker of two 1 m-type DEM tiles (a zip under 100 KB standing for millions of triangles),
// loaded and written through the service, measured in this process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "AllocationControl.h"
#include "Conversion.h"
#include "GsiTestFiles.h"
#include "MaxErrorLimits.h"
#include "ModelFiles.h"
#include "PrepareSimplifiedMesh.h"

namespace {

// A zip of tiles DEM1A tiles in a row of the 2nd mesh 5238-74 (1125 x 750 points each), every
// point 10 m from its four neighbours.
std::string CheckerZip(int tiles) {
    std::vector<std::pair<std::string, std::string>> members;
    for (int k = 0; k < tiles; ++k) {
        std::string tuples;
        for (int r = 0; r < 750; ++r) {
            for (int c = 0; c < 1125; ++c) {
                // The parity runs on across tiles: each tile starts where the last left off.
                tuples += ((r + c + 1125 * k) & 1) != 0 ? "地表面,10.00\r\n" : "地表面,0.00\r\n";
            }
        }
        DemXmlParts parts;
        parts.type = "1mメッシュ（標高）";
        parts.meshCode = "523874" + std::string("0") + std::to_string(k);
        parts.cols = 1125;
        parts.rows = 750;
        parts.tuples = std::move(tuples);
        const double west = 138.5 + k * 45.0 / 3600.0;
        parts.lowerCorner = "35.25 " + std::to_string(west);
        parts.upperCorner = "35.258333333 " + std::to_string(west + 45.0 / 3600.0);
        members.emplace_back("FG-GML-5238-74-0" + std::to_string(k) + "-DEM1A-20161001.xml",
                             DemXml(parts));
    }
    return ZipBytes(members);
}

}  // namespace

TEST(SimplifyCeiling, AFineBoundOnASmallInputCostsWhatTheBudgetAllows) {
    const std::string folder = FreshFolder("simplify-ceiling");
    const std::string zip = folder + "/checker.zip";
    PutFile(zip, CheckerZip(2));
    // The budget in the test's place of the default ceiling, which is the same rule for ten
    // times the triangles (and a second of one core a million of them).
    OutputOptions options;
    options.maxErrorMetres = 0.01;
    options.maxTriangles = 400000;
    ModelOrder order = Request(folder + "/checker.glb", OutputFormat::Glb, options);
    order.simplifyEveryPoint = true;
    TakePeakHeldBytes();
    const auto start = std::chrono::steady_clock::now();
    const Result<TerrainGrid> grid = LoadTerrain({zip});
    ASSERT_TRUE(grid) << grid.Failure().text;
    const Result<WriteReport> report = WriteOrder(grid.Value(), order);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t peak = TakePeakHeldBytes();
    ASSERT_TRUE(report) << report.Failure().text;
    EXPECT_EQ(grid->cols, 2250);
    EXPECT_EQ(report->surfaceTriangles, options.maxTriangles);
    EXPECT_GT(report->errorMetres, 9.9);  // the budget, not the bound, ended it
    // What was told beforehand holds: the simplification's ceiling beside the grid, and a
    // few megabytes of the load's and the write's own buffers.
    OutputOptions whole = options;
    whole.outCols = grid->cols;
    whole.outRows = grid->rows;
    const SimplifyCost cost = SimplifiedMeshCost(whole, grid->cols, grid->rows);
    EXPECT_EQ(cost.triangles, options.maxTriangles);
    const std::size_t gridBytes = 4 * grid->PointCount();
    EXPECT_LE(peak, gridBytes + cost.bytes + (std::size_t{16} << 20)) << peak;
    // Memory a small multiple of the file (7.2 MB), beside the grid (6.8 MB).
    EXPECT_LE(peak, gridBytes + 5 * report->bytes) << peak;
    // Generous: under a second in a Release build on one core, 15 s with the sanitizers.
    EXPECT_LT(seconds, 60.0);

    // Without a budget the default ceiling is the one told.
    EXPECT_EQ(TriangleBudget(OutputOptions{}), kDefaultMaxTriangles);
    whole.maxTriangles = 0;
    EXPECT_EQ(SimplifiedMeshCost(whole, grid->cols, grid->rows).triangles,
              2 * int64_t{grid->cols - 1} * (grid->rows - 1));  // fewer than the ceiling here
}
