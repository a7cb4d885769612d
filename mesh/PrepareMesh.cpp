#include "PrepareMesh.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "GridLayout.h"
#include "OutputSampling.h"
#include "Triangles.h"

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

PreparedMesh PrepareMesh(const TerrainGrid& grid, const OutputOptions& options) {
    PreparedMesh mesh;
    mesh.exaggeration = options.exaggeration;
    mesh.cellSizeX = grid.cellSizeX;
    mesh.cellSizeY = grid.cellSizeY;
    if (options.outCols <= 0 || options.outRows <= 0 || !grid.heights || grid.cols <= 0 ||
        grid.rows <= 0) {
        return mesh;
    }
    mesh.gridRows.resize(static_cast<std::size_t>(options.outRows));
    mesh.gridCols.resize(static_cast<std::size_t>(options.outCols));
    // The column cursor starts afresh on every output row, but it is deterministic: every
    // row picks the same columns, so one table serves them all.
    SamplingCursor rowCursor(grid.rows, options.outRows);
    for (int32_t& row : mesh.gridRows) row = rowCursor.Next();
    SamplingCursor colCursor(grid.cols, options.outCols);
    for (int32_t& col : mesh.gridCols) col = colCursor.Next();
    std::vector<GridVertex, BlockAllocator<GridVertex>> vertices;
    vertices.reserve(static_cast<std::size_t>(options.outRows) *
                     static_cast<std::size_t>(options.outCols));
    for (const int32_t row : mesh.gridRows) {
        for (const int32_t col : mesh.gridCols) vertices.push_back(GridPoint(grid, row, col));
    }
    mesh.outCols = options.outCols;
    mesh.outRows = options.outRows;
    if (options.hypsometric) mesh.tint = GridHeightTint(grid);
    if (!options.writeSea) {
        std::vector<unsigned char> land(vertices.size());
        for (std::size_t k = 0; k < vertices.size(); ++k) land[k] = IsLand(vertices[k]);
        mesh.land = std::move(land);
    }
    mesh.vertices = std::move(vertices);
    mesh.noData = VerticesWithoutData(grid, mesh);
    return mesh;
}
