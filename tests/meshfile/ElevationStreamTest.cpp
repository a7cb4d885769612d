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
#include "MeshTestFiles.h"
#include "TerrainGrid.h"

namespace {

class ElevationStream : public PoisonedBlocks {};

// The system's words for an error number, as the reader quotes them.
std::string Reason(std::errc error) {
    return std::make_error_code(error).message();
}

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
    const Result<TerrainGrid> grid = LoadElevationFile(fifo);
    writer.join();
    ::unlink(fifo.c_str());
    ASSERT_TRUE(grid) << grid.Failure().text;
    EXPECT_EQ(grid->sourcePath, fifo);
    EXPECT_EQ(grid->Height(19, 29), Km(219));
    EXPECT_EQ(grid->Height(0, 0), 0.0f);
    EXPECT_TRUE(EveryHeightSet(grid.Value()));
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

// Wherever the stream fails, in the header or inside a row, the load fails with the system's
// reason; a grid the caller holds stays as it was.
TEST_F(ElevationStream, ReadErrorFailsTheLoadAndKeepsTheHeldGrid) {
    const std::string text = Sheet();
    const std::size_t header = text.find('\n') + 1;
    const std::size_t lineLength = text.find('\n', header) + 1 - header;
    const std::string path = TempPath("earlier.mem");
    WriteFile(path, text);
    Result<TerrainGrid> held = LoadElevationFile(path);
    ASSERT_TRUE(held) << held.Failure().text;
    void* const block = held->heights.get();
    for (std::size_t good :
         {std::size_t{0}, std::size_t{100}, header + 5 * lineLength + 17, text.size() - 3}) {
        SCOPED_TRACE(good);
        FailingSource failing{text, good};
        std::FILE* stream = fopencookie(&failing, "r", {ReadThenFail, nullptr, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        const Result<TerrainGrid> result = ReadElevation(stream);
        std::fclose(stream);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.Failure().kind, FaultKind::CannotRead);
        EXPECT_EQ(result.Failure().text, "cannot read: " + Reason(std::errc::io_error));
        EXPECT_TRUE(result.Failure().path.empty()) << "a stream has no path";
        EXPECT_EQ(held->heights.get(), block);
        EXPECT_EQ(held->cols, 30);
        EXPECT_EQ(held->rows, 20);
        EXPECT_TRUE(held->usable);
        EXPECT_EQ(held->sourcePath, path);
        EXPECT_EQ(held->Height(19, 29), Km(219));
        // The failed attempt's block, if it took one, has gone back.
        EXPECT_EQ(returned.size(), static_cast<std::size_t>(takes - 1));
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
    {
        const Result<TerrainGrid> grid = LoadElevationFile(path);
        ASSERT_TRUE(grid) << grid.Failure().text;
        EXPECT_EQ(grid->Height(998, 998), Km(1234));
    }
    WriteFile(path, text.insert(text.size() - 2, " "));
    const Result<TerrainGrid> tooLong = LoadElevationFile(path);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.Failure().kind, FaultKind::TooLarge);
    EXPECT_EQ(tooLong.Failure().text, "line longer than any elevation mesh file");
}

// Each way a load can end, in the fault's kind and words (the system's reason where the system
// refused).
TEST_F(ElevationStream, FaultsSayWhy) {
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
        FaultKind kind;
        std::string text;
    } cases[] = {
        {good, FaultKind::None, ""},
        {marked, FaultKind::None, ""},
        {TempPath("missing.mem"), FaultKind::CannotOpen,
         "cannot open: " + Reason(std::errc::no_such_file_or_directory)},
        {::testing::TempDir(), FaultKind::CannotRead,
         "cannot read: " + Reason(std::errc::is_a_directory)},
        {empty, FaultKind::BadContent, "header rejected"},
        {truncated, FaultKind::BadContent, "file ends before its last row"},
        {cut, FaultKind::BadContent, "file ends before its last row"},
        {"/dev/zero", FaultKind::TooLarge, "line longer than any elevation mesh file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<TerrainGrid> result = LoadElevationFile(c.path);
        EXPECT_EQ(result.Ok(), c.kind == FaultKind::None);
        EXPECT_EQ(result.Failure().kind, c.kind);
        EXPECT_EQ(result.Failure().text, c.text);
        EXPECT_EQ(result.Failure().path, result ? "" : c.path);
        if (result) {
            EXPECT_EQ(result->sourcePath, c.path);
        }
    }
    // The marked file reads exactly as the plain one.
    const Result<TerrainGrid> plain = LoadElevationFile(good);
    const Result<TerrainGrid> withMark = LoadElevationFile(marked);
    ASSERT_TRUE(plain && withMark);
    EXPECT_EQ(std::vector<float>(plain->heights.get(), plain->heights.get() + 600),
              std::vector<float>(withMark->heights.get(), withMark->heights.get() + 600));
    EXPECT_EQ(plain->cellSizeX, withMark->cellSizeX);
    EXPECT_EQ(plain->cellSizeY, withMark->cellSizeY);
}

}  // namespace
