// Loads from streams that are not plain files: pipes, devices, streams that fail mid-way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ElevationReader.h"
#include "TerrainGrid.h"
#include "TerrainTestFiles.h"

namespace {

class ElevationStream : public FreshGrid {};

// A 30 x 20 sheet whose height at (i, j) is 10 j + i tenths, every row flagged.
std::string Sheet() {
    std::string text = HeaderLine(30, 20, kSheetCorners, std::string(20, '1')) + "\r\n";
    for (int j = 0; j < 20; ++j) {
        std::vector<int> heights;
        for (int i = 0; i < 30; ++i) heights.push_back(10 * j + i);
        text += DataLine(heights) + "\r\n";
    }
    return text;
}

// A pipe fed by another thread in small pieces loads as the same file would.
TEST_F(ElevationStream, FifoFedByAnotherThreadLoads) {
    const std::string fifo = TempPath("sheet.fifo");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = Sheet();
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (std::size_t at = 0; fd >= 0 && at < text.size(); at += 700) {
            const std::size_t count = std::min<std::size_t>(700, text.size() - at);
            if (::write(fd, text.data() + at, count) != static_cast<ssize_t>(count)) break;
        }
        ::close(fd);
    });
    const LoadResult result = LoadElevation(fifo);
    writer.join();
    ::unlink(fifo.c_str());
    ASSERT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(terrainGrid.sourcePath, fifo);
    EXPECT_EQ(VertexAt(29, 19).y, static_cast<float>(219 * 0.0001));
    EXPECT_EQ(VertexAt(0, 0).y, 0.0f);
}

// A stream that gives the first `good` bytes of a text and then fails, as a disk or network
// error would.
struct FailingSource {
    std::string text;
    std::size_t good;
    std::size_t at = 0;
};

ssize_t ReadThenFail(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->at >= source->good) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min(size, source->good - source->at);
    std::memcpy(buffer, source->text.data() + source->at, count);
    source->at += count;
    return static_cast<ssize_t>(count);
}

TEST_F(ElevationStream, ReadErrorFailsTheLoadAndKeepsTheEarlierGrid) {
    const std::string text = Sheet();
    const std::size_t header = text.find('\n') + 1;
    const std::size_t lineLength = text.find('\n', header) + 1 - header;
    for (std::size_t good :
         {std::size_t{0}, std::size_t{100}, header + 5 * lineLength + 17, text.size() - 3}) {
        SCOPED_TRACE(good);
        const std::string path = TempPath("earlier.mem");
        WriteFile(path, text);
        ASSERT_EQ(LoadElevationFile(path), -1);
        const TerrainGrid before = terrainGrid;

        FailingSource source{text, good};
        std::FILE* stream = fopencookie(&source, "r", {ReadThenFail, nullptr, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        const LoadResult result = ReadElevation(stream);
        std::fclose(stream);
        EXPECT_EQ(result.outcome, LoadOutcome::ReadFailed);
        EXPECT_EQ(result.error, std::errc::io_error);
        EXPECT_EQ(terrainGrid.storage, before.storage);
        EXPECT_EQ(terrainGrid.cols, 30);
        EXPECT_EQ(terrainGrid.rows, 20);
        EXPECT_EQ(terrainGrid.loaded, before.loaded);
        EXPECT_EQ(VertexAt(29, 19).y, static_cast<float>(219 * 0.0001));
    }
}

// The largest file the format allows (a byte order mark, 999 full rows, CR LF line ends)
// takes exactly kMaxFileLength bytes and loads; one byte more in a line is too long.
TEST_F(ElevationStream, LargestFileLoadsAndOneByteMoreIsTooLong) {
    std::string text = "\xEF\xBB\xBF";
    std::string header = HeaderLine(999, 999, kSheetCorners, std::string(999, '1'));
    header.resize(kMaxRecordLength, ' ');
    text += header + "\r\n";
    const std::string row = DataLine(std::vector<int>(999, 1234));
    ASSERT_EQ(row.size(), kMaxRecordLength);
    for (int j = 0; j < 999; ++j) text += row + "\r\n";
    ASSERT_EQ(text.size(), kMaxFileLength);
    const std::string path = TempPath("largest.mem");
    WriteFile(path, text);
    EXPECT_EQ(LoadElevation(path).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(VertexAt(998, 998).y, static_cast<float>(1234 * 0.0001));
    WriteFile(path, text.insert(text.size() - 2, " "));
    EXPECT_EQ(LoadElevation(path).outcome, LoadOutcome::TooLong);
}

// Each way a load can end, as LoadElevation names it.
TEST_F(ElevationStream, OutcomesSayWhy) {
    const std::string text = Sheet();
    const std::string truncated = TempPath("truncated.mem");
    WriteFile(truncated, text.substr(0, text.size() - 200));
    const std::string cut = TempPath("header-only.mem");
    WriteFile(cut, text.substr(0, text.find('\n') + 1));
    const std::string good = TempPath("good.mem");
    WriteFile(good, text);
    const std::string marked = TempPath("marked.mem");
    WriteFile(marked, "\xEF\xBB\xBF" + text);
    const std::string empty = TempPath("empty.mem");
    WriteFile(empty, "");
    const struct {
        std::string path;
        LoadOutcome outcome;
        std::error_code error;
    } cases[] = {
        {good, LoadOutcome::Loaded, {}},
        {marked, LoadOutcome::Loaded, {}},
        {TempPath("missing.mem"), LoadOutcome::NotOpened,
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {::testing::TempDir(), LoadOutcome::ReadFailed,
         std::make_error_code(std::errc::is_a_directory)},
        {empty, LoadOutcome::HeaderRejected, {}},
        {truncated, LoadOutcome::Truncated, {}},
        {cut, LoadOutcome::Truncated, {}},
        {"/dev/zero", LoadOutcome::TooLong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const LoadResult result = LoadElevation(c.path);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error, c.error);
    }
    // The marked file reads exactly as the plain one.
    ASSERT_EQ(LoadElevationFile(good), -1);
    const std::vector<GridVertex> plain(terrainGrid.vertices, terrainGrid.vertices + 600);
    ASSERT_EQ(LoadElevationFile(marked), -1);
    EXPECT_EQ(std::memcmp(plain.data(), terrainGrid.vertices, sizeof(GridVertex) * 600), 0);
}

}  // namespace
