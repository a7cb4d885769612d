#include "PrepareSimplifiedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationControl.h"
#include "Progress.h"
#include "Triangles.h"
#include "VrmlTestGrid.h"

namespace {

// Counts its reports and asks to stop at report stopAt (0 the first), or never.
class CountingProgress final : public Progress {
  public:
    explicit CountingProgress(long stopAt = -1) : stopAt_(stopAt) {}
    bool Advance(double) override { return reports++ != stopAt_; }
    long reports = 0;

  private:
    long stopAt_;
};

double Hill(int i, int j) {
    return 0.2 * std::exp(-((i - 20) * (i - 20) + (j - 15) * (j - 15)) / 80.0);
}

}  // namespace

TEST(PrepareSimplifiedMesh, TheSimplifiersProgressIsHeard) {
    const TerrainGrid grid = RegularGrid(40, 30, Hill);
    OutputOptions options;
    options.outCols = 40;
    options.outRows = 30;
    options.maxErrorMetres = 0.5;
    const Result<PreparedMesh> quiet = PrepareSimplifiedMesh(grid, options);
    ASSERT_TRUE(quiet.Ok());
    ASSERT_GT(TriangleCount(quiet.Value()), 2);
    // Told, and let go on: the same mesh.
    CountingProgress going;
    const Result<PreparedMesh> told = PrepareSimplifiedMesh(grid, options, &going);
    ASSERT_TRUE(told.Ok());
    EXPECT_GE(going.reports, 1);
    EXPECT_EQ(told->points, quiet->points);
    EXPECT_EQ(told->triangles, quiet->triangles);
    // Asked to stop: no mesh, the fault of a cancelled step.
    CountingProgress stopping(0);
    const Result<PreparedMesh> stopped = PrepareSimplifiedMesh(grid, options, &stopping);
    ASSERT_FALSE(stopped.Ok());
    EXPECT_EQ(stopped.Failure().kind, FaultKind::Cancelled);
    EXPECT_EQ(stopping.reports, 1);
}

TEST(PrepareSimplifiedMesh, CostsNoMoreThanItsCeilingTellsBeforehand) {
    // Checker ground, every point 10 m from its neighbours: the budget is always spent.
    const TerrainGrid grid = RegularGrid(400, 300, [](int i, int j) { return (i + j) % 2 * 0.01; });
    const struct {
        const char* name;
        int32_t cols, rows;
        int64_t budget;
    } cases[] = {{"every point", 400, 300, 60000}, {"sampled", 300, 200, 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.outCols = c.cols;
        options.outRows = c.rows;
        options.maxErrorMetres = 0.01;
        options.maxTriangles = c.budget;
        options.writeNormals = true;
        const SimplifyCost cost = SimplifiedMeshCost(options, grid.cols, grid.rows);
        EXPECT_EQ(cost.triangles, c.budget);
        TakePeakHeldBytes();
        const Result<PreparedMesh> mesh = PrepareSimplifiedMesh(grid, options);
        const std::size_t peak = TakePeakHeldBytes();
        ASSERT_TRUE(mesh.Ok());
        EXPECT_EQ(TriangleCount(mesh.Value()), c.budget);
        EXPECT_LE(peak, cost.bytes);
        EXPECT_LE(cost.bytes, 4 * peak);  // and not far above where it is reached
    }
}
