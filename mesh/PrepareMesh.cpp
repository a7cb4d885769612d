#include "PrepareMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "GridLayout.h"
#include "OutputSampling.h"
#include "Triangles.h"
#include "Workers.h"

GridVertex GridPoint(const TerrainGrid& grid, int32_t row, int32_t column) {
    GridVertex p;
    p.x = ColumnX(grid, column);
    p.y = grid.Height(row, column);
    p.z = RowZ(grid, row);
    p.s = ColumnS(grid, column);
    p.t = RowT(grid, row);
    p.nx = 0.0f;
    p.ny = 1.0f;
    p.nz = 0.0f;
    if (row + 1 >= grid.rows || column + 1 >= grid.cols || grid.RowWithoutData(row)) return p;
    // Q is the next point of the row, R the same point of the next row.
    const float qx = ColumnX(grid, column + 1);
    const float qy = grid.Height(row, column + 1);
    const float ry = grid.Height(row + 1, column);
    const float rz = RowZ(grid, row + 1);
    const double ax = static_cast<double>(qx) - p.x;
    const double ay = static_cast<double>(qy) - p.y;
    const double az = 0.0;  // q lies in p's row
    const double bx = 0.0;  // r lies in p's column
    const double by = static_cast<double>(ry) - p.y;
    const double bz = static_cast<double>(rz) - p.z;
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    const double length = std::sqrt(cx * cx + cy * cy + cz * cz);
    // Parallel or zero edges (zero spacing) have no normal; such a cell faces straight up, as
    // a flat one would.
    if (!(length > 0.0)) return p;
    p.nx = static_cast<float>(cx / length);
    p.ny = static_cast<float>(cy / length);
    p.nz = static_cast<float>(cz / length);
    return p;
}

HeightTint GridHeightTint(const TerrainGrid& grid) {
    HeightTint tint;
    const float* heights = grid.heights.get();
    const std::size_t count = grid.PointCount();
    if (heights == nullptr || count == 0) return tint;
    double lo = heights[0];
    double hi = lo;
    for (std::size_t k = 0; k < count; ++k) {
        const double y = heights[k];
        if (y > hi) hi = y;
        if (y < lo) lo = y;
    }
    tint.lo = lo;
    tint.scale = 1.0 / (hi - lo + 0.001);
    return tint;
}

std::vector<uint64_t> VerticesWithoutData(const TerrainGrid& grid, const PreparedMesh& mesh) {
    if (!grid.AnyWithoutData() || mesh.outCols < 1) return {};
    const std::size_t count = mesh.listed ? mesh.points.size()
                                          : static_cast<std::size_t>(mesh.outCols) *
                                                static_cast<std::size_t>(mesh.outRows);
    std::vector<uint64_t> bits((count + 63) / 64, 0);
    bool any = false;
    const auto outCols = static_cast<std::size_t>(mesh.outCols);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t point = mesh.listed ? mesh.points[k] : k;
        const int32_t row = mesh.GridRow(static_cast<int32_t>(point / outCols));
        const int32_t col = mesh.GridCol(static_cast<int32_t>(point % outCols));
        if (!grid.WithoutData(row, col)) continue;
        bits[k >> 6] |= uint64_t{1} << (k & 63);
        any = true;
    }
    if (!any) return {};
    return bits;
}

namespace {

// Where an output column lies, worked out once for every row instead of once per vertex.
struct ColumnPlace {
    int32_t col;   // the grid column
    float x, s;    // ColumnX and ColumnS of it
    float nextX;   // ColumnX of the next grid column
    bool hasNext;  // whether there is a next grid column
};

// The vertices of output row r, at out, and their land bytes (with land): each exactly as
// GridPoint makes it (the same operations on the same values, so the same bits), from the
// row's and the columns' places worked out once.
void PrepareRow(const TerrainGrid& grid, int32_t row, const ColumnPlace* places, int32_t outCols,
                GridVertex* out, unsigned char* land) {
    const float z = RowZ(grid, row);
    const float t = RowT(grid, row);
    const float* heights = grid.Row(row);
    const bool normals = row + 1 < grid.rows && !grid.RowWithoutData(row);
    const float* next = normals ? grid.Row(row + 1) : heights;
    const float rz = normals ? RowZ(grid, row + 1) : 0.0f;
    for (int32_t c = 0; c < outCols; ++c) {
        const ColumnPlace& place = places[c];
        GridVertex p;
        p.x = place.x;
        p.y = heights[place.col];
        p.z = z;
        p.s = place.s;
        p.t = t;
        p.nx = 0.0f;
        p.ny = 1.0f;
        p.nz = 0.0f;
        if (normals && place.hasNext) {
            // GridPoint's normal, term for term (the zero terms included: they decide the
            // sign of a zero component).
            const double ax = static_cast<double>(place.nextX) - p.x;
            const double ay = static_cast<double>(heights[place.col + 1]) - p.y;
            const double az = 0.0;
            const double bx = 0.0;
            const double by = static_cast<double>(next[place.col]) - p.y;
            const double bz = static_cast<double>(rz) - p.z;
            const double cx = ay * bz - az * by;
            const double cy = az * bx - ax * bz;
            const double cz = ax * by - ay * bx;
            const double length = std::sqrt(cx * cx + cy * cy + cz * cz);
            if (length > 0.0) {
                p.nx = static_cast<float>(cx / length);
                p.ny = static_cast<float>(cy / length);
                p.nz = static_cast<float>(cz / length);
            }
        }
        out[c] = p;
        if (land != nullptr) land[c] = IsLand(p);
    }
}

// Output rows per part of the work shared among threads: about a megabyte of vertices.
constexpr int32_t kRowBytesPerPart = 1 << 20;

}  // namespace

PreparedMesh PrepareMesh(const TerrainGrid& grid, const OutputOptions& options) {
    PreparedMesh mesh;
    mesh.exaggeration = options.exaggeration;
    mesh.cellSizeX = grid.cellSizeX;
    mesh.cellSizeY = grid.cellSizeY;
    if (options.outCols <= 0 || options.outRows <= 0 || !grid.heights || grid.cols <= 0 ||
        grid.rows <= 0) {
        return mesh;
    }
    const int32_t outCols = options.outCols;
    const int32_t outRows = options.outRows;
    mesh.gridRows.resize(static_cast<std::size_t>(outRows));
    mesh.gridCols.resize(static_cast<std::size_t>(outCols));
    // The column cursor starts afresh on every output row, but it is deterministic: every
    // row picks the same columns, so one table serves them all.
    SamplingCursor rowCursor(grid.rows, outRows);
    for (int32_t& row : mesh.gridRows) row = rowCursor.Next();
    SamplingCursor colCursor(grid.cols, outCols);
    for (int32_t& col : mesh.gridCols) col = colCursor.Next();
    std::vector<ColumnPlace> places(static_cast<std::size_t>(outCols));
    for (int32_t c = 0; c < outCols; ++c) {
        const int32_t col = mesh.GridCol(c);
        const bool hasNext = col + 1 < grid.cols;
        places[c] = ColumnPlace{col, ColumnX(grid, col), ColumnS(grid, col),
                                hasNext ? ColumnX(grid, col + 1) : 0.0f, hasNext};
    }

    // The rows are prepared on every core, each part into its own rows of the block, which
    // it is the first to touch: the kernel's zeroing of fresh pages is shared out too. A
    // vertex depends on its grid point alone, so the parts may run in any order. A 999 x 999
    // mesh with every list takes 11.7 ms on one core and 7.6 ms on two, against 24.4 ms with
    // GridPoint called for each vertex before (PrepareEveryList in bench/VrmlBench.cpp).
    const std::size_t count = static_cast<std::size_t>(outRows) * static_cast<std::size_t>(outCols);
    std::vector<GridVertex, BlockAllocator<GridVertex>> vertices(count);  // unset: all written
    std::vector<unsigned char> land(options.writeSea ? 0 : count);
    GridVertex* const records = vertices.data();
    unsigned char* const landBytes = options.writeSea ? nullptr : land.data();
    const int32_t rowsPerPart = static_cast<int32_t>(std::max<int64_t>(
        1, kRowBytesPerPart / (static_cast<int64_t>(outCols) * int64_t{sizeof(GridVertex)})));
    const int64_t parts = (outRows + static_cast<int64_t>(rowsPerPart) - 1) / rowsPerPart;
    ForEachPart(parts, WorkerCount(), [&](int64_t part) {
        const int32_t first = static_cast<int32_t>(part * rowsPerPart);
        const int32_t end = std::min(outRows, first + rowsPerPart);
        for (int32_t r = first; r < end; ++r) {
            const std::size_t start =
                static_cast<std::size_t>(r) * static_cast<std::size_t>(outCols);
            PrepareRow(grid, mesh.GridRow(r), places.data(), outCols, records + start,
                       landBytes != nullptr ? landBytes + start : nullptr);
        }
    });
    mesh.outCols = outCols;
    mesh.outRows = outRows;
    if (options.hypsometric) mesh.tint = GridHeightTint(grid);
    mesh.vertices = std::move(vertices);
    if (!options.writeSea) mesh.land = std::move(land);
    mesh.noData = VerticesWithoutData(grid, mesh);
    return mesh;
}
