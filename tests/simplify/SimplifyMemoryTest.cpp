#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AllocationControl.h"
#include "Simplify.h"

// Any one allocation of a simplification failing, in turn, gives NotEnoughMemory,
// never an escaping exception or a half-made mesh; with memory back, the same call succeeds.
TEST(SimplifyMemory, EveryFailedAllocationIsNotEnoughMemory) {
    std::vector<float> heights(60 * 40);
    for (size_t i = 0; i < heights.size(); ++i) {
        heights[i] = static_cast<float>(0.05 * std::sin(0.3 * (i % 60)) * std::cos(0.2 * (i / 60)));
    }
    const HeightField field{heights.data(), 60, 40, 5.0, 6.0};
    SimplifyOptions options;
    options.maxErrorMetres = 0.5;
    int failures = 0;
    for (long granted = 0;; ++granted) {
        FailAllocationAfter(granted, /*alone=*/true);
        const Result<SimplifiedMesh> result = SimplifyHeightField(field, options);
        if (!StopFailingAllocations()) {
            ASSERT_TRUE(result.Ok());
            EXPECT_GT(result->triangles.size(), 6u);
            break;
        }
        ASSERT_FALSE(result.Ok()) << granted;
        EXPECT_EQ(result.Failure().kind, FaultKind::NotEnoughMemory) << granted;
        EXPECT_EQ(result.Failure().text, "not enough memory") << granted;
        ++failures;
    }
    EXPECT_GT(failures, 5);
}
