/*
 * Builds the input of the terrain tests and inspects the grid they load. Header and data lines are
 * composed as fixed-width text, which WriteFile can put on disk under a name from TempPath. The
 * fixture and VertexAt work on the one global terrainGrid, so a record is read only while a grid
 * is loaded.
 */
#include "TerrainTestFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "WaitCursor.h"

void FreshGrid::SetUp() {
    // Released first, while terrainGrid still describes its block; the reset below overwrites
    // those fields.
    ReleaseGrid();
    terrainGrid = TerrainGrid{};
    SetGridBlockSource(nullptr);
    SetWaitCursorHook(nullptr);
}

void FreshGrid::TearDown() {
    ReleaseGrid();
    SetGridBlockSource(nullptr);
    SetWaitCursorHook(nullptr);
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tarnquil-terrain-" + std::to_string(getpid()) + "-" + name;
}

void WriteFile(const std::string& path, std::string_view content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    const std::size_t written = std::fwrite(content.data(), 1, content.size(), file);
    // Closing flushes buffered bytes and comes before the count check, so a short write leaves no
    // open file.
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_EQ(written, content.size());
}

namespace {

std::string Padded(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    // A value wider than its field is kept whole: 1234 in width 3 shifts what follows.
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace

std::string HeaderLine(std::string_view colsField, std::string_view rowsField,
                       std::string_view corners, std::string_view flags) {
    std::string line = "52395019950401199809010";
    line += colsField;
    line += rowsField;
    line += corners;
    // With full-width fields 57 characters precede the 168 blanks.
    line.resize(225, ' ');
    line += flags;
    return line;
}

std::string HeaderLine(int cols, int rows, std::string_view corners, std::string_view flags) {
    return HeaderLine(Padded(cols, 3), Padded(rows, 3), corners, flags);
}

std::string DataLine(const std::vector<int>& heights) {
    std::string line = "523950001";
    for (int h : heights) line += Padded(h, 5);
    return line;
}

const GridVertex& VertexAt(int i, int j) {
    return terrainGrid.vertices[static_cast<std::size_t>(j) * terrainGrid.cols + i];
}

bool AllZero(const GridVertex& v) {
    static const GridVertex zero{};
    return std::memcmp(&v, &zero, sizeof v) == 0;
}

bool RowWithoutLine(const GridVertex& v) {
    GridVertex up{};
    up.ny = 1.0f;
    return std::memcmp(&v, &up, sizeof v) == 0;
}
