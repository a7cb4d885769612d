#include "PrepareSimplifiedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "MaxErrorLimits.h"
#include "OutputSampling.h"
#include "PrepareMesh.h"
#include "Simplify.h"
#include "Triangles.h"

namespace {

// The mean spacing (metres) of the picked grid indices; 1 where there is none, which only
// shapes the triangles (the simplifier wants a positive spacing).
double MeanSpacing(const std::vector<int32_t>& picked, double cellSize) {
    // Needs at least two picked indices, which the caller's size check ensures. Picks 0, 2, ...,
    // 98 of a 5 m grid span 490 m over 49 steps, giving 10 m.
    const double span = (picked.back() - picked.front()) * cellSize;
    const double spacing = span / static_cast<double>(picked.size() - 1);
    return spacing > 0.0 && std::isfinite(spacing) ? spacing : 1.0;
}

// Replaces each vertex's normal by the normal of the listed triangles around it.
void SurfaceNormals(std::vector<GridVertex, BlockAllocator<GridVertex>>& vertices,
                    const std::vector<uint32_t>& list) {
    std::vector<double> sum(3 * vertices.size(), 0.0);
    for (std::size_t k = 0; k + 2 < list.size(); k += 3) {
        const GridVertex& a = vertices[list[k]];
        const GridVertex& b = vertices[list[k + 1]];
        const GridVertex& c = vertices[list[k + 2]];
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
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        GridVertex& p = vertices[v];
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

int64_t TriangleBudget(const OutputOptions& options) {
    return options.maxTriangles > 0 ? options.maxTriangles : kDefaultMaxTriangles;
}

SimplifyCost SimplifiedMeshCost(const OutputOptions& options, int32_t gridCols, int32_t gridRows) {
    SimplifyOptions simplify;
    simplify.maxTriangles = TriangleBudget(options);
    SimplifyCost cost = SimplifyCostCeiling(options.outCols, options.outRows, simplify);
    if (cost.triangles == 0) return cost;
    const uint64_t points = std::min<uint64_t>(
        static_cast<uint64_t>(options.outCols) * options.outRows,
        static_cast<uint64_t>(cost.triangles) / 2 + options.outCols + options.outRows);
    // A sampled grid is copied for the simplification; the mesh made afterwards holds the
    // triangles, a record of 32 bytes a point and, while the normals are summed, 24 more.
    const bool sampled = options.outCols != gridCols || options.outRows != gridRows;
    const uint64_t copy =
        sampled ? 4 * static_cast<uint64_t>(options.outCols) * options.outRows : 0;
    const uint64_t mesh = 12 * static_cast<uint64_t>(cost.triangles) + (4 + 32 + 24) * points;
    cost.bytes = std::max(cost.bytes + copy, mesh);
    return cost;
}

Result<PreparedMesh> PrepareSimplifiedMesh(const TerrainGrid& grid, const OutputOptions& options,
                                           Progress* progress) {
    if (progress && !progress->Advance(0.0)) return CancelledFault();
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
    // The surface of any factor but 0 is the same (the simplifier measures unexaggerated
    // heights): it is made at factor 1 and its error taken times the factor, so that a mesh
    // kept for another factor (WithHeightFactor) gives the very same error.
    SimplifyOptions simplify;
    simplify.maxErrorMetres = options.maxErrorMetres;
    simplify.maxTriangles = TriangleBudget(options);
    simplify.exaggeration = options.exaggeration != 0.0 ? 1.0 : 0.0;
    simplify.dropSea = !options.writeSea;
    simplify.landFromKm = kLandThreshold;
    // The simplification is most of the work: nine tenths of the part reported.
    ProgressSpan simplifying(progress, 0.0, 0.9);
    simplify.progress = progress ? &simplifying : nullptr;
    Result<SimplifiedMesh> simplified = SimplifyHeightField(field, simplify);
    if (!simplified) return simplified.Failure();
    if (progress && !progress->Advance(0.9)) return CancelledFault();
    std::vector<float>().swap(sampled);

    mesh.listed = true;
    mesh.groundErrorMetres = simplified->errorMetres;
    mesh.landLeftOut = simplified->landLeftOut;
    mesh.errorMetres = mesh.groundErrorMetres * std::fabs(options.exaggeration);
    std::vector<uint32_t> points = std::move(simplified->points);
    if (points.empty()) {
        const uint32_t last = static_cast<uint32_t>(count - 1);
        points = {0, static_cast<uint32_t>(cols - 1), last + 1 - static_cast<uint32_t>(cols), last};
    }
    std::vector<GridVertex, BlockAllocator<GridVertex>> vertices;
    vertices.reserve(points.size());
    for (const uint32_t point : points) {
        const int32_t r = static_cast<int32_t>(point / static_cast<uint32_t>(cols));
        const int32_t c = static_cast<int32_t>(point % static_cast<uint32_t>(cols));
        vertices.push_back(GridPoint(grid, mesh.GridRow(r), mesh.GridCol(c)));
    }
    SurfaceNormals(vertices, simplified->triangles);
    mesh.points = std::move(points);
    mesh.triangles = std::move(simplified->triangles);
    mesh.vertices = std::move(vertices);
    mesh.noData = VerticesWithoutData(grid, mesh);
    if (options.hypsometric) mesh.tint = GridHeightTint(grid);
    if (progress && !progress->Advance(1.0)) return CancelledFault();
    return mesh;
}

PreparedMesh WithHeightFactor(const PreparedMesh& mesh, double exaggeration) {
    PreparedMesh copy = mesh;
    copy.exaggeration = exaggeration;
    copy.errorMetres = mesh.groundErrorMetres * std::fabs(exaggeration);
    return copy;
}
