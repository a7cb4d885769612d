/*
 * Checks which grid index the cursor picks for each output when a grid is thinned, kept or
 * stretched to another size. The expected picks follow a position that starts at 0.1, grows by
 * gridSize / outSize at each call and is cut to its whole part. Sampled runs one cursor from start
 * to end, since a pick depends on the calls before it.
 */
#include "OutputSampling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Sampled(int gridSize, int outSize) {
    std::vector<int> indices;
    SamplingCursor cursor(gridSize, outSize);
    for (int k = 0; k < outSize; ++k) indices.push_back(cursor.Next());
    return indices;
}

}  // namespace

TEST(OutputSampling, AccumulatesPositionsByRepeatedAddition) {
    const struct {
        int gridSize;
        int outSize;
        std::vector<int> first;  // the first indices
        std::vector<int> last;   // the last indices
    } cases[] = {
        // 0.1 + 9 * 1.1 would be 10; nine additions give 9.999999999999998.
        {11, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9}},
        // Six additions of 1.15 reach exactly 7.0, where 0.1 + 6 * 1.15 gives 6.
        {23, 20, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21}, {21}},
        {100, 80, {0, 1, 2, 3, 5, 6, 7, 8, 10}, {98}},
        {999, 80, {0, 12, 25, 37, 50}, {961, 974, 986}},
        {10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {9}},
        {999, 999, {0, 1, 2}, {997, 998}},
        {5, 1, {0}, {0}},
    };
    for (const auto& c : cases) {
        std::vector<int> indices = Sampled(c.gridSize, c.outSize);
        ASSERT_EQ(static_cast<int>(indices.size()), c.outSize);
        // Cases with many outputs list just the two ends of their picks. The slices take as many
        // as are listed, so neither list may be longer than outSize.
        std::vector<int> first(indices.begin(), indices.begin() + c.first.size());
        std::vector<int> last(indices.end() - c.last.size(), indices.end());
        EXPECT_EQ(first, c.first) << c.gridSize << " -> " << c.outSize;
        EXPECT_EQ(last, c.last) << c.gridSize << " -> " << c.outSize;
    }
}

TEST(OutputSampling, EqualSizesVisitEveryIndexOnce) {
    for (int size : {1, 10, 37, 999}) {
        std::vector<int> indices = Sampled(size, size);
        for (int k = 0; k < size; ++k) ASSERT_EQ(indices[k], k) << size;
    }
}

TEST(OutputSampling, OutputLargerThanGridStaysInsideIt) {
    // From ten times the grid size on the plain rule would step past the last index.
    for (int gridSize : {1, 2, 10, 999}) {
        for (int outSize : {gridSize + 1, 10 * gridSize, 10 * gridSize + 7, 100 * gridSize}) {
            std::vector<int> indices = Sampled(gridSize, outSize);
            int previous = 0;
            for (int index : indices) {
                ASSERT_GE(index, previous) << gridSize << " -> " << outSize;
                ASSERT_LT(index, gridSize) << gridSize << " -> " << outSize;
                previous = index;
            }
            // The last output still reaches the last index: 2 to 3 gives positions of about 0.1,
            // 0.77 and 1.43, hence 0, 0 and 1.
            EXPECT_EQ(indices.back(), gridSize - 1) << gridSize << " -> " << outSize;
        }
    }
}
