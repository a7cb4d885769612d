#include "VrmlTestGrid.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

void VrmlTestGrid::TearDown() {
    ReleaseGrid();
    terrainGrid = TerrainGrid{};
}

void BuildGrid(int cols, int rows, const std::function<void(GridVertex&, int, int)>& make) {
    terrainGrid.cols = cols;
    terrainGrid.rows = rows;
    AllocateGrid(cols, rows);
    ASSERT_NE(terrainGrid.vertices, nullptr);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            GridVertex& v = terrainGrid.vertices[j * cols + i];
            v.nx = 0.0f;
            v.ny = 1.0f;
            v.nz = 0.0f;
            make(v, i, j);
        }
    }
    terrainGrid.loaded = -1;
}

void BuildRegularGrid(int cols, int rows, const std::function<double(int, int)>& height) {
    const double halfWidth = 50.0 * cols * 0.0005;
    const double halfDepth = 50.0 * rows * 0.0005;
    BuildGrid(cols, rows, [&](GridVertex& v, int i, int j) {
        v.x = static_cast<float>(halfWidth - i * 50.0 * 0.001);
        v.y = static_cast<float>(height(i, j));
        v.z = static_cast<float>((j - rows + 1) * 50.0 * 0.001 + halfDepth);
        v.s = cols > 1 ? static_cast<float>(static_cast<double>(i) / (cols - 1)) : 0.0f;
        v.t = rows > 1 ? static_cast<float>(static_cast<double>(j) / (1 - rows) + 1) : 1.0f;
    });
}

std::string Captured(const std::function<void(OutputBuffer&)>& write) {
    std::string text;
    OutputBuffer out(text);
    write(out);
    EXPECT_TRUE(out.Flush());
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "vrml-" + std::to_string(::getpid()) + "-" + name;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::string::size_type at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::string::size_type lineStart = at == 0 ? 0 : actual.rfind('\n', at - 1) + 1;
    const auto lineOf = [lineStart](const std::string& text) {
        if (lineStart >= text.size()) return std::string("(end of text)");
        return text.substr(lineStart, text.find('\n', lineStart) - lineStart);
    };
    const auto lineNumber = 1 + std::count(actual.begin(), actual.begin() + lineStart, '\n');
    return ::testing::AssertionFailure()
           << "texts of " << actual.size() << " and " << expected.size()
           << " bytes differ first at byte " << at << ", line " << lineNumber
           << ":\n  actual:   " << lineOf(actual) << "\n  expected: " << lineOf(expected);
}
