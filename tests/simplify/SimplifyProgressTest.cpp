// The simplifier tells its progress how far it has come and stops when asked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Progress.h"
#include "Simplify.h"

namespace {

// Records every part it is told; asks to stop at report number stopAt (0 the first), or never.
class RecordingProgress final : public Progress {
  public:
    explicit RecordingProgress(long stopAt = -1) : stopAt_(stopAt) {}
    bool Advance(double fraction) override {
        parts.push_back(fraction);
        return static_cast<long>(parts.size()) - 1 != stopAt_;
    }
    std::vector<double> parts;

  private:
    long stopAt_;
};

// Hills with fine noise and a coast: thousands of insertions at a tight bound.
std::vector<float> Hills(int32_t cols, int32_t rows) {
    std::vector<float> heights(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const unsigned hash =
                (static_cast<unsigned>(c) * 73856093u) ^ (static_cast<unsigned>(r) * 19349663u);
            const double m = 100.0 * std::sin(c * 0.05) * std::cos(r * 0.04) + 20.0 +
                             (hash % 1000u) * 0.002 - 0.3 * std::max(0, r - rows * 3 / 4);
            heights[static_cast<size_t>(r) * cols + c] =
                m < 0.0 ? -0.001f : static_cast<float>(m * 0.001);
        }
    }
    return heights;
}

}  // namespace

TEST(SimplifyProgress, ReportsRiseToOneAndLeaveTheTrianglesAsTheyAre) {
    const std::vector<float> heights = Hills(400, 300);
    const HeightField field{heights.data(), 400, 300, 5.0, 6.0};
    const struct {
        const char* name;
        double bound;
        int64_t budget;
        bool dropSea;
    } cases[] = {{"bound", 0.2, 0, false},
                 {"bound without the sea", 0.2, 0, true},
                 {"budget", 0.0, 30000, false},
                 {"exact", 0.0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimplifyOptions options;
        options.maxErrorMetres = c.bound;
        options.maxTriangles = c.budget;
        options.dropSea = c.dropSea;
        const Result<SimplifiedMesh> quiet = SimplifyHeightField(field, options);
        RecordingProgress progress;
        options.progress = &progress;
        const Result<SimplifiedMesh> told = SimplifyHeightField(field, options);
        ASSERT_TRUE(quiet.Ok());
        ASSERT_TRUE(told.Ok());
        EXPECT_EQ(told->points, quiet->points);
        EXPECT_EQ(told->triangles, quiet->triangles);
        EXPECT_EQ(told->errorMetres, quiet->errorMetres);
        // Told often (a report a million points measured, and the work here is several
        // times that), rising, below 1 until the last report, which is 1.
        ASSERT_GE(progress.parts.size(), 4u);
        EXPECT_EQ(progress.parts.back(), 1.0);
        for (size_t k = 0; k + 1 < progress.parts.size(); ++k) {
            EXPECT_GE(progress.parts[k], 0.0) << k;
            EXPECT_LT(progress.parts[k], 1.0) << k;
            EXPECT_LE(progress.parts[k], progress.parts[k + 1]) << k;
        }
        // The part done moves, not only at the end.
        EXPECT_GT(progress.parts[progress.parts.size() - 2], 0.0);
    }
}

TEST(SimplifyProgress, AStopIsHeardAndLeavesNoMesh) {
    const std::vector<float> heights = Hills(400, 300);
    const HeightField field{heights.data(), 400, 300, 5.0, 6.0};
    SimplifyOptions options;
    options.maxErrorMetres = 0.2;
    // One thread: how many reports come is then the same from one call to the next (with
    // two, the owner reports as the share of the work it did itself passes the steps).
    options.threads = 1;
    RecordingProgress whole;
    options.progress = &whole;
    ASSERT_TRUE(SimplifyHeightField(field, options).Ok());
    const long reports = static_cast<long>(whole.parts.size());
    // The first report (within the first scan of the whole area), one midway, the one before
    // the last and the last, the 1 of a finished triangulation: each stop ends the call there.
    for (const long stopAt : {0L, reports / 2, reports - 2, reports - 1}) {
        SCOPED_TRACE("stop at report " + std::to_string(stopAt) + " of " + std::to_string(reports));
        RecordingProgress progress(stopAt);
        options.progress = &progress;
        const Result<SimplifiedMesh> result = SimplifyHeightField(field, options);
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(result.Failure().kind, FaultKind::Cancelled);
        EXPECT_EQ(result.Failure().text, "cancelled");
        // Nothing is told after the stop was asked.
        EXPECT_EQ(static_cast<long>(progress.parts.size()), stopAt + 1);
    }
    // On two threads a stop is heard as well, the helper's scans left where they were.
    options.threads = 2;
    for (const long stopAt : {0L, reports / 2}) {
        RecordingProgress progress(stopAt);
        options.progress = &progress;
        const Result<SimplifiedMesh> result = SimplifyHeightField(field, options);
        ASSERT_FALSE(result.Ok()) << stopAt;
        EXPECT_EQ(result.Failure().kind, FaultKind::Cancelled);
        EXPECT_EQ(static_cast<long>(progress.parts.size()), stopAt + 1);
    }
}
