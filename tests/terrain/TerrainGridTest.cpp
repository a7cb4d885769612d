#include "TerrainGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ElevationReader.h"
#include "TerrainTestFiles.h"

namespace {

// A block source that keeps account of what it gives and gets back.
struct CountingSource {
    static inline int takes = 0;
    static inline std::vector<void*> given;     // blocks handed out, in order
    static inline std::vector<void*> returned;  // blocks given back, in order
    static inline std::size_t lastBytes = 0;

    static void* Take(std::size_t bytes) {
        ++takes;
        lastBytes = bytes;
        void* block = std::calloc(1, bytes);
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

void* Refuse(std::size_t) {
    return nullptr;
}
void NeverGiven(void*) {
    std::abort();
}
const GridBlockSource refusingSource{Refuse, NeverGiven};

class TerrainGridTest : public FreshGrid {
  protected:
    void SetUp() override {
        FreshGrid::SetUp();
        CountingSource::Reset();
        SetGridBlockSource(&CountingSource::source);
    }

    std::string WriteSheet(const std::string& name, int cols, int rows, int height) {
        std::string text = HeaderLine(cols, rows, kSheetCorners, std::string(rows, '1')) + "\r\n";
        for (int j = 0; j < rows; ++j)
            text += DataLine(std::vector<int>(cols, height + j)) + "\r\n";
        const std::string path = TempPath(name);
        WriteFile(path, text);
        return path;
    }
};

TEST_F(TerrainGridTest, StartsEmptyAndReleaseDoesNothing) {
    const TerrainGrid fresh;
    EXPECT_EQ(fresh.cols, 0);
    EXPECT_EQ(fresh.rows, 0);
    EXPECT_EQ(fresh.cellSizeX, 50.0);
    EXPECT_EQ(fresh.cellSizeY, 50.0);
    EXPECT_EQ(fresh.halfWidth, 0.0);
    EXPECT_EQ(fresh.halfDepth, 0.0);
    EXPECT_EQ(fresh.storage, nullptr);
    EXPECT_EQ(fresh.vertices, nullptr);
    EXPECT_EQ(fresh.loaded, 0);
    EXPECT_TRUE(fresh.sourcePath.empty());

    ReleaseGrid();
    ReleaseGrid();
    EXPECT_TRUE(CountingSource::returned.empty());
    EXPECT_EQ(terrainGrid.storage, nullptr);
}

TEST_F(TerrainGridTest, BlockHoldsTwoSpareRowsAndColumnsZeroFilled) {
    AllocateGrid(10, 3);
    ASSERT_NE(terrainGrid.vertices, nullptr);
    EXPECT_EQ(terrainGrid.storage, static_cast<void*>(terrainGrid.vertices));
    EXPECT_EQ(CountingSource::lastBytes, 5u * 12u * sizeof(GridVertex));
    for (int r = 0; r < 60; ++r) EXPECT_TRUE(AllZero(terrainGrid.vertices[r])) << "record " << r;
}

// Column 4 of row 2 in a 10 x 3 grid is record 24, Vertex(2, 4); records 30 to 59 are never
// written.
TEST_F(TerrainGridTest, RowMajorIndexingOfATenByThreeGrid) {
    std::string text = HeaderLine(10, 3, kSheetCorners, "111") + "\n";
    for (int j = 0; j < 3; ++j) {
        std::vector<int> heights;
        for (int i = 0; i < 10; ++i) heights.push_back(100 * j + i);
        text += DataLine(heights) + "\n";
    }
    const std::string path = TempPath("ten-by-three.mem");
    WriteFile(path, text);
    ASSERT_EQ(LoadElevationFile(path), -1);

    const GridVertex& v = terrainGrid.vertices[24];
    EXPECT_EQ(&terrainGrid.Vertex(2, 4), &v);
    EXPECT_EQ(terrainGrid.Row(2), terrainGrid.vertices + 20);
    EXPECT_EQ(v.y, static_cast<float>(204 * 0.0001));
    EXPECT_EQ(v.x, static_cast<float>(terrainGrid.halfWidth - 4 * terrainGrid.cellSizeX * 0.001));
    EXPECT_EQ(v.z, static_cast<float>(terrainGrid.halfDepth));
    EXPECT_FLOAT_EQ(v.s, 4.0f / 9.0f);
    EXPECT_EQ(v.t, 0.0f);
    for (int r = 30; r < 60; ++r) EXPECT_TRUE(AllZero(terrainGrid.vertices[r])) << "record " << r;
}

TEST_F(TerrainGridTest, ReloadReleasesTheFirstBlockOnce) {
    const std::string first = WriteSheet("first.mem", 12, 4, 10);
    const std::string second = WriteSheet("second.mem", 20, 6, 30);
    ASSERT_EQ(LoadElevationFile(first), -1);
    void* firstBlock = terrainGrid.storage;
    ASSERT_EQ(LoadElevationFile(second), -1);

    ASSERT_EQ(CountingSource::takes, 2);
    ASSERT_EQ(CountingSource::returned.size(), 1u);
    EXPECT_EQ(CountingSource::returned[0], firstBlock);
    EXPECT_EQ(terrainGrid.storage, CountingSource::given[1]);
    EXPECT_EQ(terrainGrid.cols, 20);
    EXPECT_EQ(terrainGrid.rows, 6);
    EXPECT_EQ(VertexAt(19, 5).y, static_cast<float>(35 * 0.0001));

    ReleaseGrid();
    ASSERT_EQ(CountingSource::returned.size(), 2u);
    EXPECT_EQ(CountingSource::returned[1], CountingSource::given[1]);
    EXPECT_EQ(terrainGrid.storage, nullptr);
    EXPECT_EQ(terrainGrid.vertices, nullptr);
}

// After a success, every kind of failed attempt leaves the block, sizes, spacing and vertices
// alone; the input command then stores the result, so loaded reads 0.
TEST_F(TerrainGridTest, FailedAttemptKeepsTheEarlierBlock) {
    const std::string good = WriteSheet("good.mem", 15, 5, 40);
    const std::string nineColumns = TempPath("nine-columns.mem");
    WriteFile(nineColumns,
              HeaderLine(9, 5, kSheetCorners, "11111") + "\n" + DataLine({1, 2}) + "\n");
    const std::string noRows = TempPath("no-rows.mem");
    WriteFile(noRows, HeaderLine(15, 0, kSheetCorners, "") + "\n");
    const std::string empty = TempPath("empty.mem");
    WriteFile(empty, "");
    const std::string truncated = TempPath("truncated.mem");
    WriteFile(truncated, HeaderLine(20, 3, kSheetCorners, "111") + "\n" +
                             DataLine(std::vector<int>(20, 5)) + "\n");
    const std::string endless = TempPath("endless.mem");
    WriteFile(endless, HeaderLine(20, 3, kSheetCorners, "111") + std::string(kMaxFileLength, ' '));
    const struct {
        const char* name;
        std::string path;
    } attempts[] = {
        {"missing file", TempPath("does-not-exist.mem")},
        {"nine columns", nineColumns},
        {"no rows", noRows},
        {"empty file", empty},
        {"truncated file", truncated},
        {"header longer than any file", endless},
        {"a directory", ::testing::TempDir()},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        FreshGrid::SetUp();
        CountingSource::Reset();
        SetGridBlockSource(&CountingSource::source);
        terrainGrid.loaded = LoadElevationFile(good);
        ASSERT_NE(terrainGrid.loaded, 0);
        const TerrainGrid before = terrainGrid;
        const std::size_t records = 15 * 5;
        const std::vector<GridVertex> vertices(before.vertices, before.vertices + records);

        terrainGrid.loaded = LoadElevationFile(attempt.path);
        EXPECT_EQ(terrainGrid.loaded, 0);
        EXPECT_TRUE(terrainGrid.sourcePath.empty());
        EXPECT_EQ(terrainGrid.storage, before.storage);
        EXPECT_EQ(terrainGrid.vertices, before.vertices);
        EXPECT_EQ(terrainGrid.cols, 15);
        EXPECT_EQ(terrainGrid.rows, 5);
        EXPECT_EQ(terrainGrid.cellSizeX, before.cellSizeX);
        EXPECT_EQ(terrainGrid.cellSizeY, before.cellSizeY);
        EXPECT_EQ(terrainGrid.halfWidth, before.halfWidth);
        EXPECT_EQ(terrainGrid.halfDepth, before.halfDepth);
        EXPECT_EQ(std::memcmp(vertices.data(), terrainGrid.vertices, records * sizeof(GridVertex)),
                  0);
        // Only a block taken for the failed attempt has gone back; the earlier one goes back
        // once, at the end.
        const std::size_t returnedBefore = CountingSource::returned.size();
        EXPECT_EQ(returnedBefore, static_cast<std::size_t>(CountingSource::takes - 1));
        ReleaseGrid();
        ASSERT_EQ(CountingSource::returned.size(), returnedBefore + 1);
        EXPECT_EQ(CountingSource::returned.back(), before.storage);
    }
}

TEST_F(TerrainGridTest, RefusedMemoryFailsTheLoadWithoutWriting) {
    const std::string path = WriteSheet("refused.mem", 10, 2, 5);
    ASSERT_EQ(LoadElevationFile(path), -1);
    void* earlier = terrainGrid.storage;

    SetGridBlockSource(&refusingSource);
    const LoadResult result = LoadElevation(path);
    EXPECT_EQ(result.outcome, LoadOutcome::NotEnoughMemory);
    EXPECT_EQ(result.error, std::errc::not_enough_memory);
    EXPECT_TRUE(terrainGrid.sourcePath.empty());
    // The earlier grid stays in place; later it goes back to the source that gave it, not to
    // the refusing one.
    EXPECT_EQ(terrainGrid.storage, earlier);
    EXPECT_EQ(terrainGrid.vertices, earlier);
    EXPECT_TRUE(CountingSource::returned.empty());
    ReleaseGrid();
    ASSERT_EQ(CountingSource::returned.size(), 1u);
    EXPECT_EQ(CountingSource::returned[0], earlier);
}

TEST_F(TerrainGridTest, SizesWithoutABlock) {
    const struct {
        int32_t cols, rows;
    } sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {10, -3}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.cols << " x " << size.rows);
        AllocateGrid(size.cols, size.rows);
        EXPECT_EQ(terrainGrid.storage, nullptr);
        EXPECT_EQ(terrainGrid.vertices, nullptr);
    }
    // The overflowing size is refused before any memory is asked for.
    EXPECT_EQ(CountingSource::takes, 0);
}

}  // namespace
