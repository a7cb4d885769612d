/*
 * Supplies the mesh file tests with their fixture and input text. During a test, PoisonedBlocks
 * installs a block source that fills memory with NaN and records takes and returns, so unset
 * heights and unreturned blocks show. The line helpers add no line end; callers do.
 */
#include "MeshTestFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void* TakePoisoned(std::size_t bytes) {
    // Asks for at least one byte, so a null result means failure only.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block) return nullptr;
    std::memset(block, 0xFF, bytes);  // every float a NaN
    ++PoisonedBlocks::takes;
    PoisonedBlocks::given.push_back(block);
    return block;
}

void GivePoisoned(void* block) {
    PoisonedBlocks::returned.push_back(block);
    std::free(block);
}

// Pads on the left and never cuts: 12 in width 3 gives " 12", but 1000 stays four wide and shifts
// the fields after it.
std::string Padded(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace

const GridBlockSource PoisonedBlocks::source{TakePoisoned, GivePoisoned};

void PoisonedBlocks::SetUp() {
    takes = 0;
    given.clear();
    returned.clear();
    SetGridBlockSource(&source);
}

void PoisonedBlocks::TearDown() {
    SetGridBlockSource(nullptr);
}

bool EveryHeightSet(const TerrainGrid& grid) {
    if (!grid.heights) return false;
    for (std::size_t k = 0; k < grid.PointCount(); ++k) {
        if (!std::isfinite(grid.heights[k])) return false;
    }
    return true;
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tarnquil-meshfile-" + std::to_string(getpid()) + "-" + name;
}

void WriteFile(const std::string& path, std::string_view content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    const std::size_t written = std::fwrite(content.data(), 1, content.size(), file);
    // Closing comes before the count is checked, so a short write does not leave the file open.
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_EQ(written, content.size());
}

std::string HeaderLine(std::string_view colsField, std::string_view rowsField,
                       std::string_view corners, std::string_view flags) {
    std::string line = "52395019950401199809010";
    line += colsField;
    line += rowsField;
    line += corners;
    // Blanks fill the line up to the flags at column 225.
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

float Km(int tenths) {
    // Multiplies in double and narrows once, as tests compare exactly; 1234 gives 0.1234 km.
    return tenths < -9000 ? kNoHeightKm : static_cast<float>(tenths * 0.0001);
}
