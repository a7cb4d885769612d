#include "PrepareSimplifiedMesh.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "OutputSampling.h"
#include "PrepareMesh.h"
#include "Simplify.h"
#include "Triangles.h"

namespace {

// The mean spacing (metres) of the picked grid indices; 1 where there is none, which only
// shapes the triangles (the simplifier wants a positive spacing).
double MeanSpacing(const std::vector<int32_t>& picked, double cellSize) {
    const double span = (picked.back() - picked.front()) * cellSize;
    const double spacing = span / static_cast<double>(picked.size() - 1);
    return spacing > 0.0 && std::isfinite(spacing) ? spacing : 1.0;
}

// Replaces each vertex's normal by the normal of the listed triangles around it.
void SurfaceNormals(PreparedMesh& mesh) {
    std::vector<double> sum(3 * mesh.vertices.size(), 0.0);
    const std::vector<uint32_t>& list = mesh.triangles;
    for (std::size_t k = 0; k + 2 < list.size(); k += 3) {
        const GridVertex& a = mesh.vertices[list[k]];
        const GridVertex& b = mesh.vertices[list[k + 1]];
        const GridVertex& c = mesh.vertices[list[k + 2]];
        const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y,
                     uz = static_cast<double>(b.z) - a.z;
        const double vx = static_cast<double>(c.x) - a.x, vy = static_cast<double>(c.y) - a.y,
                     vz = static_cast<double>(c.z) - a.z;
        double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // Twice the area, pointing up: the grid's frame turns the winding either way.
        if (ny < 0.0) {
            nx = -nx;
            ny = -ny;
            nz = -nz;
        }
        for (const uint32_t v : {list[k], list[k + 1], list[k + 2]}) {
            sum[3 * v] += nx;
            sum[3 * v + 1] += ny;
            sum[3 * v + 2] += nz;
        }
    }
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        GridVertex& p = mesh.vertices[v];
        const double x = sum[3 * v], y = sum[3 * v + 1], z = sum[3 * v + 2];
        const double length = std::sqrt(x * x + y * y + z * z);
        if (!(length > 0.0) || !std::isfinite(length)) {
            p.nx = 0.0f;
            p.ny = 1.0f;
            p.nz = 0.0f;
            continue;
        }
        p.nx = static_cast<float>(x / length);
        p.ny = static_cast<float>(y / length);
        p.nz = static_cast<float>(z / length);
    }
}

}  // namespace

Result<PreparedMesh> PrepareSimplifiedMesh(const TerrainGrid& grid, const OutputOptions& options,
                                           Progress* progress) {
    PreparedMesh mesh;
    mesh.exaggeration = options.exaggeration;
    mesh.cellSizeX = grid.cellSizeX;
    mesh.cellSizeY = grid.cellSizeY;
    const int32_t cols = options.outCols, rows = options.outRows;
    if (cols < 2 || rows < 2 || !grid.heights || grid.cols <= 0 || grid.rows <= 0) return mesh;
    mesh.gridRows.resize(static_cast<std::size_t>(rows));
    mesh.gridCols.resize(static_cast<std::size_t>(cols));
    SamplingCursor rowCursor(grid.rows, rows);
    for (int32_t& row : mesh.gridRows) row = rowCursor.Next();
    SamplingCursor colCursor(grid.cols, cols);
    for (int32_t& col : mesh.gridCols) col = colCursor.Next();
    mesh.outCols = cols;
    mesh.outRows = rows;

    // The whole grid is simplified where it lies; a sampled one is copied first.
    const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    std::vector<float> sampled;
    const float* heights = grid.heights.get();
    if (cols != grid.cols || rows != grid.rows) {
        sampled.resize(count);
        std::size_t k = 0;
        for (const int32_t row : mesh.gridRows) {
            for (const int32_t col : mesh.gridCols) sampled[k++] = grid.Height(row, col);
        }
        heights = sampled.data();
    }
    const HeightField field{heights, cols, rows, MeanSpacing(mesh.gridCols, grid.cellSizeX),
                            MeanSpacing(mesh.gridRows, grid.cellSizeY)};
    SimplifyOptions simplify;
    simplify.maxErrorMetres = options.maxErrorMetres;
    simplify.maxTriangles = options.maxTriangles;
    simplify.exaggeration = options.exaggeration;
    simplify.dropSea = !options.writeSea;
    simplify.landFromKm = kLandThreshold;
    simplify.progress = progress;
    Result<SimplifiedMesh> simplified = SimplifyHeightField(field, simplify);
    if (!simplified) return simplified.Failure();
    std::vector<float>().swap(sampled);

    mesh.listed = true;
    mesh.errorMetres = simplified->errorMetres;
    mesh.points = std::move(simplified->points);
    mesh.triangles = std::move(simplified->triangles);
    if (mesh.points.empty()) {
        const uint32_t last = static_cast<uint32_t>(count - 1);
        mesh.points = {0, static_cast<uint32_t>(cols - 1), last + 1 - static_cast<uint32_t>(cols),
                       last};
    }
    mesh.vertices.reserve(mesh.points.size());
    for (const uint32_t point : mesh.points) {
        const int32_t r = static_cast<int32_t>(point / static_cast<uint32_t>(cols));
        const int32_t c = static_cast<int32_t>(point % static_cast<uint32_t>(cols));
        mesh.vertices.push_back(GridPoint(grid, mesh.GridRow(r), mesh.GridCol(c)));
    }
    SurfaceNormals(mesh);
    if (options.hypsometric) mesh.tint = GridHeightTint(grid);
    return mesh;
}
