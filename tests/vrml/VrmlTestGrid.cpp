/*
 * Builds terrain grids and meshes for the writer tests and turns what a writer emits into text
 * that can be compared. A grid is filled from a height function and goes through PrepareMesh,
 * while HandMesh fills the mesh fields directly and bypasses that step. Captured then runs a
 * writer on the result, and its string can be split by Lines or compared by SameText.
 */
#include "VrmlTestGrid.h"

#include <unistd.h>

#include <algorithm>

#include "PrepareMesh.h"
#include "Triangles.h"

TerrainGrid RegularGrid(int cols, int rows, const std::function<double(int, int)>& height) {
    TerrainGrid grid = MakeGrid(cols, rows);
    EXPECT_NE(grid.heights, nullptr) << cols << " x " << rows;
    // EXPECT_NE records a failure but lets the function run on, so this return keeps the loops
    // below from writing through null heights.
    if (!grid.heights) return grid;
    grid.cellSizeX = 50.0;
    grid.cellSizeY = 50.0;
    // 0.0005 halves the width and turns metres into kilometres: 10 columns of 50 m give 0.25.
    grid.halfWidth = grid.cellSizeX * cols * 0.0005;
    grid.halfDepth = grid.cellSizeY * rows * 0.0005;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) grid.Row(j)[i] = static_cast<float>(height(i, j));
    }
    grid.usable = true;
    return grid;
}

PreparedMesh MeshOf(const TerrainGrid& grid, const OutputOptions& options) {
    return PrepareMesh(grid, options);
}

PreparedMesh MeshOf(const TerrainGrid& grid, int outCols, int outRows, bool writeSea) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    options.writeSea = writeSea;
    return PrepareMesh(grid, options);
}

PreparedMesh HandMesh(int cols, int rows, const std::function<void(GridVertex&, int, int)>& make,
                      double exaggeration, bool writeSea) {
    PreparedMesh mesh;
    mesh.outCols = cols;
    mesh.outRows = rows;
    for (int r = 0; r < rows; ++r) mesh.gridRows.push_back(r);
    for (int c = 0; c < cols; ++c) mesh.gridCols.push_back(c);
    mesh.exaggeration = exaggeration;
    mesh.cellSizeX = 50.0;
    mesh.cellSizeY = 50.0;
    std::vector<GridVertex, BlockAllocator<GridVertex>> vertices;
    std::vector<unsigned char> land;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            GridVertex v{};
            v.ny = 1.0f;
            make(v, c, r);
            vertices.push_back(v);
            // One entry per vertex, in the same order; with writeSea the mask stays empty.
            if (!writeSea) land.push_back(IsLand(v));
        }
    }
    mesh.vertices = std::move(vertices);
    mesh.land = std::move(land);
    return mesh;
}

std::string Captured(const std::function<void(OutputBuffer&)>& write) {
    std::string text;
    OutputBuffer out(text);
    write(out);
    // Flushing comes before text is returned, so that output still held in the buffer is included.
    EXPECT_TRUE(out.Flush());
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        // A last line without a newline ends at the text's end; start then passes size() and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "vrml-" + std::to_string(::getpid()) + "-" + name;
}

::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::string::size_type at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::string::size_type lineStart = at == 0 ? 0 : actual.rfind('\n', at - 1) + 1;
    // The texts agree up to at, so lineStart begins the same line in both.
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
