// What a simplification costs is known before it starts, and holds: the most triangles and the
// most memory SimplifyCostCeiling tells are never passed, and memory follows the output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AllocationControl.h"
#include "Simplify.h"

namespace {

// Every point 10 m from its four neighbours: no two triangles can share a plane, so every
// point is inserted before the bound is met (the costliest input for its size).
std::vector<float> Checker(int32_t cols, int32_t rows) {
    std::vector<float> heights(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            heights[static_cast<size_t>(r) * cols + c] = ((r + c) & 1) != 0 ? 0.010f : 0.0f;
        }
    }
    return heights;
}

// Hills and a coast, as ground is.
std::vector<float> Hills(int32_t cols, int32_t rows) {
    std::vector<float> heights(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const double m = 80.0 * std::sin(c * 0.03) * std::cos(r * 0.05) + 30.0 - 0.5 * r;
            heights[static_cast<size_t>(r) * cols + c] =
                m < 0.0 ? -0.001f : static_cast<float>(m * 0.001);
        }
    }
    return heights;
}

}  // namespace

TEST(SimplifyCost, TheCeilingToldBeforehandHoldsAndMemoryFollowsTheOutput) {
    const struct {
        const char* name;
        std::vector<float> heights;
        int32_t cols, rows;
        double bound;
        int64_t budget;
        bool dropSea;
        bool reachesCeiling;  // every triangle the ceiling allows is made
    } cases[] = {
        {"checker, every point", Checker(300, 200), 300, 200, 0.01, 0, false, true},
        {"checker to a budget", Checker(700, 500), 700, 500, 0.01, 150000, false, true},
        {"hills without their sea", Hills(600, 400), 600, 400, 0.1, 0, true, false},
        {"hills to a budget", Hills(600, 400), 600, 400, 0.0, 40000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HeightField field{c.heights.data(), c.cols, c.rows, 1.0, 1.0};
        SimplifyOptions options;
        options.maxErrorMetres = c.bound;
        options.maxTriangles = c.budget;
        options.dropSea = c.dropSea;
        const SimplifyCost cost = SimplifyCostCeiling(c.cols, c.rows, options);
        TakePeakHeldBytes();
        const Result<SimplifiedMesh> mesh = SimplifyHeightField(field, options);
        const std::size_t peak = TakePeakHeldBytes();
        ASSERT_TRUE(mesh.Ok());
        const int64_t triangles = static_cast<int64_t>(mesh->triangles.size() / 3);
        const int64_t points = static_cast<int64_t>(mesh->points.size());
        EXPECT_LE(triangles, cost.triangles);
        EXPECT_LE(peak, cost.bytes);
        // The glb's positions and indices: the memory at its peak is a small multiple of them,
        // beside a block of each of the simplifier's arrays (4 MiB).
        const std::size_t output = static_cast<std::size_t>(12 * points + 12 * triangles);
        EXPECT_LE(peak, 4 * output + (std::size_t{4} << 20))
            << peak << " bytes for " << triangles << " triangles";
        if (c.reachesCeiling) {
            EXPECT_GE(triangles, cost.triangles - 1);
            // Told close to what it is where it is reached.
            EXPECT_LE(cost.bytes, 3 * peak);
        }
    }
    // No area, no cost; a budget below 2 still makes the corners' two triangles.
    EXPECT_EQ(SimplifyCostCeiling(1, 500, SimplifyOptions{}).bytes, 0u);
    SimplifyOptions one;
    one.maxTriangles = 1;
    EXPECT_EQ(SimplifyCostCeiling(500, 500, one).triangles, 2);
}
