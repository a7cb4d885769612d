#include "PrepareSimplifiedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
