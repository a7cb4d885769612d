// What filling a grid's gaps costs when the gaps are made to cost: a gap of the whole grid
// inside a ring of land, one of inland water, a comb of one-point runs, thousands of thin
// regions, water beside no height at all. Each is generated here, three million points, and
// its memory is measured beyond the grid itself as the most bytes held at once through the
// replaced allocation functions (AllocationControl.h); the time is a ceiling with room for the
// sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "AllocationControl.h"
#include "HeightGaps.h"
#include "TerrainGrid.h"

namespace {

// What a point of a cols x rows grid holds: a height, kNoHeightKm or a marker.
using Map = std::function<float(int32_t c, int32_t r, int32_t cols, int32_t rows)>;

bool Ring(int32_t c, int32_t r, int32_t cols, int32_t rows) {
    return r == 0 || c == 0 || r + 1 == rows || c + 1 == cols;
}

// Land that rises across the grid: no start is the answer already.
float Slope(int32_t c, int32_t r) {
    return 0.01f + 0.00002f * static_cast<float>(c) + 0.00003f * static_cast<float>(r);
}

TEST(GapFillCosts, StayAFewBytesAPointAndSecondsAtMost) {
    const struct {
        const char* name;
        Map map;
        double bytesPerFilledPoint;  // beyond a bit a point of the grid
    } cases[] = {
        {"one gap of the whole grid inside a ring of land",
         [](int32_t c, int32_t r, int32_t cols, int32_t rows) {
             return Ring(c, r, cols, rows) ? Slope(c, r) : kDataGapKm;
         },
         6.0},
        {"inland water of the whole grid inside a ring of land",
         [](int32_t c, int32_t r, int32_t cols, int32_t rows) {
             return Ring(c, r, cols, rows) ? Slope(c, r) : kWaterGapKm;
         },
         6.0},
        {"a comb: columns of no data one point wide, joined along one row",
         [](int32_t c, int32_t r, int32_t cols, int32_t rows) {
             const bool land = Ring(c, r, cols, rows) || (c % 2 == 0 && r > 1);
             return land ? Slope(c, r) : kDataGapKm;
         },
         2.0},
        {"columns of inland water one point wide, each a region",
         [](int32_t c, int32_t r, int32_t cols, int32_t rows) {
             const bool land = Ring(c, r, cols, rows) || c % 2 == 0;
             return land ? Slope(c, r) : kWaterGapKm;
         },
         2.0},
        {"inland water beside no height at all",
         [](int32_t, int32_t, int32_t, int32_t) { return kWaterGapKm; }, 1.0},
    };
    const int32_t cols = 2000;
    const int32_t rows = 1500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> heights(static_cast<std::size_t>(cols) * rows);
        std::size_t gaps = 0;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t col = 0; col < cols; ++col) {
                const float v = c.map(col, r, cols, rows);
                heights[static_cast<std::size_t>(r) * cols + col] = v;
                gaps += v == kWaterGapKm || v == kDataGapKm ? 1 : 0;
            }
        }
        TakePeakHeldBytes();
        const auto start = std::chrono::steady_clock::now();
        FillHeightGaps(heights.data(), cols, rows, false);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t peak = TakePeakHeldBytes();
        EXPECT_LT(static_cast<double>(peak), c.bytesPerFilledPoint * static_cast<double>(gaps) +
                                                 heights.size() / 8.0 + (1 << 20))
            << peak << " bytes for " << gaps << " points";
        EXPECT_LT(seconds, 30.0);
        // Every point is a height within the ring's, or without one when none is beside.
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        if (c.map(0, 0, cols, rows) == kWaterGapKm) {
            EXPECT_EQ(*low, kNoHeightKm);
            EXPECT_EQ(*high, kNoHeightKm);
        } else {
            EXPECT_GE(*low, Slope(0, 0));
            EXPECT_LE(*high, Slope(cols - 1, rows - 1));
        }
    }
}

}  // namespace
