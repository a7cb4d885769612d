#include "TerrainGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A block source that keeps account of what it gives and gets back. Sources differ by Tag, so
// that a test can tell which source a block went back to. Requests beyond 1 GiB are refused
// without asking the heap: a sanitizer stops the program on a request it cannot ever meet.
template <int Tag>
struct CountingSource {
    static inline int takes = 0;
    static inline std::vector<void*> given;     // blocks handed out, in order
    static inline std::vector<void*> returned;  // blocks given back, in order
    static inline std::size_t lastBytes = 0;

    static void* Take(std::size_t bytes) {
        ++takes;
        lastBytes = bytes;
        if (bytes > (std::size_t{1} << 30)) return nullptr;
        void* block = std::malloc(bytes);
        given.push_back(block);
        return block;
    }
    static void Give(void* block) {
        returned.push_back(block);
        std::free(block);
    }
    static void Reset() {
        takes = 0;
        given.clear();
        returned.clear();
        lastBytes = 0;
    }
    static inline const GridBlockSource source{Take, Give};
};
using Counting = CountingSource<1>;
using OtherCounting = CountingSource<2>;

void* Refuse(std::size_t) {
    return nullptr;
}
void NeverGiven(void*) {
    std::abort();
}
const GridBlockSource refusingSource{Refuse, NeverGiven};

class TerrainGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Counting::Reset();
        OtherCounting::Reset();
        SetGridBlockSource(&Counting::source);
    }
    void TearDown() override { SetGridBlockSource(nullptr); }
};

TEST_F(TerrainGridTest, StartsEmptyAndGivesNothingBack) {
    {
        const TerrainGrid fresh;
        EXPECT_EQ(fresh.cols, 0);
        EXPECT_EQ(fresh.rows, 0);
        EXPECT_EQ(fresh.cellSizeX, 50.0);
        EXPECT_EQ(fresh.cellSizeY, 50.0);
        EXPECT_EQ(fresh.halfWidth, 0.0);
        EXPECT_EQ(fresh.halfDepth, 0.0);
        EXPECT_EQ(fresh.heights, nullptr);
        EXPECT_TRUE(fresh.rowWithoutData.empty());
        EXPECT_FALSE(fresh.usable);
        EXPECT_TRUE(fresh.sourcePath.empty());
        EXPECT_EQ(fresh.PointCount(), 0u);
    }
    EXPECT_EQ(Counting::takes, 0);
    EXPECT_TRUE(Counting::returned.empty());
}

// One float a point, nothing more: no spare rows or columns, no records.
TEST_F(TerrainGridTest, MakeGridTakesOneFloatPerPoint) {
    const TerrainGrid grid = MakeGrid(10, 3);
    ASSERT_NE(grid.heights, nullptr);
    EXPECT_EQ(Counting::takes, 1);
    EXPECT_EQ(Counting::lastBytes, 30 * sizeof(float));
    EXPECT_EQ(grid.heights.get(), Counting::given[0]);
    EXPECT_EQ(grid.cols, 10);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.PointCount(), 30u);
    EXPECT_FALSE(grid.usable) << "only a reader that filled it makes a grid usable";
    EXPECT_TRUE(grid.rowWithoutData.empty());
    EXPECT_FALSE(grid.RowWithoutData(0));
    EXPECT_FALSE(grid.RowWithoutData(2));
}

// Column 4 of row 2 in a 10 x 3 grid is height 24: rows follow each other, columns within a
// row. A swapped pair of axes or a row length taken from the row count fails here.
TEST_F(TerrainGridTest, RowMajorIndexingOfATenByThreeGrid) {
    TerrainGrid grid = MakeGrid(10, 3);
    ASSERT_NE(grid.heights, nullptr);
    for (std::size_t k = 0; k < grid.PointCount(); ++k) grid.heights[k] = static_cast<float>(k);
    EXPECT_EQ(grid.Row(0), grid.heights.get());
    EXPECT_EQ(grid.Row(2), grid.heights.get() + 20);
    EXPECT_EQ(grid.Height(2, 4), 24.0f);
    EXPECT_EQ(grid.Height(0, 9), 9.0f);
    EXPECT_EQ(grid.Height(1, 0), 10.0f);
    for (int32_t j = 0; j < 3; ++j) {
        for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(grid.Row(j)[i], grid.Height(j, i));
    }
}

TEST_F(TerrainGridTest, RowWithoutDataReadsItsMarks) {
    TerrainGrid grid = MakeGrid(10, 4);
    grid.rowWithoutData = {false, true, false, true};
    EXPECT_FALSE(grid.RowWithoutData(0));
    EXPECT_TRUE(grid.RowWithoutData(1));
    EXPECT_FALSE(grid.RowWithoutData(2));
    EXPECT_TRUE(grid.RowWithoutData(3));
}

// However a grid is moved on, its block goes back once, when its last holder ends, and to the
// source that gave it even when another source has been installed since.
TEST_F(TerrainGridTest, GivesItsBlockBackOnceToItsSourceAfterMoves) {
    {
        TerrainGrid first = MakeGrid(12, 4);
        ASSERT_NE(first.heights, nullptr);
        void* const block = first.heights.get();
        SetGridBlockSource(&OtherCounting::source);

        TerrainGrid moved(std::move(first));
        TerrainGrid assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.heights.get(), block);
        EXPECT_EQ(assigned.cols, 12);
        EXPECT_EQ(assigned.rows, 4);
        EXPECT_TRUE(Counting::returned.empty()) << "a move gives nothing back";

        // A grid assigned over one that holds a block gives that block back then, once.
        TerrainGrid second = MakeGrid(5, 5);
        ASSERT_EQ(OtherCounting::takes, 1);
        assigned = std::move(second);
        ASSERT_EQ(Counting::returned.size(), 1u);
        EXPECT_EQ(Counting::returned[0], block);
        EXPECT_TRUE(OtherCounting::returned.empty());
    }
    EXPECT_EQ(Counting::returned.size(), 1u);
    ASSERT_EQ(OtherCounting::returned.size(), 1u);
    EXPECT_EQ(OtherCounting::returned[0], OtherCounting::given[0]);
}

// A refused block makes a grid without heights, its size fields set; nothing is given back.
// A grid taken before the refusing source was installed still goes back to its own source.
TEST_F(TerrainGridTest, RefusedBlockLeavesTheGridWithoutHeights) {
    {
        const TerrainGrid earlier = MakeGrid(10, 2);
        ASSERT_NE(earlier.heights, nullptr);
        SetGridBlockSource(&refusingSource);
        const TerrainGrid refused = MakeGrid(10, 2);
        EXPECT_EQ(refused.heights, nullptr);
        EXPECT_EQ(refused.cols, 10);
        EXPECT_EQ(refused.rows, 2);
        EXPECT_FALSE(refused.usable);
    }
    ASSERT_EQ(Counting::returned.size(), 1u);
    EXPECT_EQ(Counting::returned[0], Counting::given[0]);
}

// Sizes below one point have no block and ask for none. The largest sizes are counted in
// 64 bits: a product taken in int32 would wrap and ask for a small block that the grid then
// overruns.
TEST_F(TerrainGridTest, SizesWithoutABlock) {
    const struct {
        int32_t cols, rows;
    } empty[] = {{0, 5}, {5, 0}, {-1, 5}, {10, -3}, {INT32_MIN, INT32_MIN}, {INT32_MIN, 3}};
    for (const auto& size : empty) {
        SCOPED_TRACE(testing::Message() << size.cols << " x " << size.rows);
        const TerrainGrid grid = MakeGrid(size.cols, size.rows);
        EXPECT_EQ(grid.heights, nullptr);
        EXPECT_EQ(grid.cols, size.cols);
        EXPECT_EQ(grid.rows, size.rows);
    }
    EXPECT_EQ(Counting::takes, 0);

    const TerrainGrid huge = MakeGrid(INT32_MAX, INT32_MAX);
    EXPECT_EQ(huge.heights, nullptr);
    const uint64_t points = uint64_t{INT32_MAX} * uint64_t{INT32_MAX};
    if (points <= SIZE_MAX / sizeof(float)) {
        EXPECT_EQ(Counting::lastBytes, points * sizeof(float));
    } else {
        EXPECT_EQ(Counting::takes, 0) << "a byte count beyond size_t is refused unasked";
    }
}

}  // namespace
