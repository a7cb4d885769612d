/*
 * Builds a large height grid by repeating one elevation tile, and simplifies such a grid with
 * meshoptimizer to a bound on vertical error. The tile is parsed, spread over a full cell array,
 * copied across and down, and passed through the gap filler before a caller gets it. One mosaic is
 * also kept for the whole process as a shared grid. In the simplification, the library's own error
 * figure is only reported: CheckSurface measures each result, and that measurement sets the next
 * target.
 */
#include "DemMosaic.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "DemDocument.h"
#include "GridLayout.h"
#include "HeightGaps.h"
#include "SurfaceCheck.h"

namespace {

constexpr int32_t kTileCols = 225, kTileRows = 150;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns the mesh's triangles (grid indices) into kept points and triangles over them.
SimplifiedMesh FromGridTriangles(const std::vector<unsigned int>& gridTriangles) {
    SimplifiedMesh mesh;
    mesh.points.assign(gridTriangles.begin(), gridTriangles.end());
    std::sort(mesh.points.begin(), mesh.points.end());
    mesh.points.erase(std::unique(mesh.points.begin(), mesh.points.end()), mesh.points.end());
    // Each index was put in points above, so the search finds an exact match. Grid indices 7, 2, 9
    // give points 2, 7, 9 and the triangle 1, 0, 2: the corner order is kept, and with it the
    // winding.
    for (const unsigned int g : gridTriangles) {
        mesh.triangles.push_back(static_cast<uint32_t>(
            std::lower_bound(mesh.points.begin(), mesh.points.end(), g) - mesh.points.begin()));
    }
    return mesh;
}

}  // namespace

std::string BenchTilePath() {
    const char* path = std::getenv("TARNQUIL_BENCH_TILE");
    return path != nullptr ? path : "";
}

const std::shared_ptr<const TerrainGrid>& BenchMosaicShared() {
    // The language runs this initialiser once, on the first call, even when several threads arrive
    // together; later calls share the same grid.
    static const std::shared_ptr<const TerrainGrid> grid = [] {
        const DemMosaic mosaic = MakeDemMosaic(BenchTilePath());
        TerrainGrid g = MakeGrid(mosaic.cols, mosaic.rows);
        std::copy(mosaic.heightsKm.begin(), mosaic.heightsKm.end(), g.heights.get());
        // In arc seconds: 300 is 5 minutes of latitude, and 450 is 7.5 minutes of longitude.
        SetGridSpacing(g, 35.25 * 3600, 138.5 * 3600, 35.25 * 3600 + 300, 138.5 * 3600 + 450);
        g.usable = true;
        return std::make_shared<const TerrainGrid>(std::move(g));
    }();
    return grid;
}

const TerrainGrid& BenchMosaicGrid() {
    return *BenchMosaicShared();
}

DemMosaic MakeDemMosaic(const std::string& tilePath, int32_t repeat) {
    const std::string text =
        ReadAll(tilePath.empty() ? std::string(GSI_BENCH_DATA) + "/FG-GML-5238-74-00-DEM5A-head.xml"
                                 : tilePath);
    std::vector<DemTile> tiles;
    // The copying below relies on these exact dimensions for its row length and row count, so a
    // tile of another size is refused.
    if (ReadDemDocument(text, tiles).kind != DemDocumentKind::Dem || tiles.size() != 1 ||
        tiles[0].cols != kTileCols || tiles[0].rows != kTileRows) {
        std::fprintf(stderr, "not a 225 x 150 DEM5A tile\n");
        std::exit(2);
    }
    const DemTile& tile = tiles[0];
    // The tile's heights by cell; cells outside the tuple list have no data.
    std::vector<float> cells(static_cast<size_t>(kTileCols) * kTileRows,
                             static_cast<float>(-0.001));
    // start is the cell, counted row by row, that the first height belongs to: a start of 225
    // would leave the whole first row without data.
    std::copy(tile.heights.begin(), tile.heights.end(), cells.begin() + tile.start);
    const int64_t headRows = tilePath.empty() ? 3 : kTileRows;  // the head's rows repeat
    DemMosaic mosaic;
    mosaic.cols = kTileCols * repeat;
    mosaic.rows = kTileRows * repeat;
    mosaic.cellSizeX = 5.04;
    mosaic.cellSizeY = 6.17;
    mosaic.heightsKm.resize(static_cast<size_t>(mosaic.cols) * mosaic.rows);
    for (int32_t r = 0; r < mosaic.rows; ++r) {
        // With the head, mosaic row 154 is tile row 4 and takes source row 4 % 3 = 1. With a whole
        // tile the second remainder changes nothing.
        const float* source = &cells[static_cast<size_t>((r % kTileRows) % headRows) * kTileCols];
        float* row = &mosaic.heightsKm[static_cast<size_t>(r) * mosaic.cols];
        for (int32_t k = 0; k < repeat; ++k)
            std::copy(source, source + kTileCols, row + k * kTileCols);
    }
    // Points without data stay at the sea marker (DemMosaic.h), gaps kept rather than filled:
    // the simplification is measured on the surface its earlier figures were measured on.
    FillHeightGaps(mosaic.heightsKm.data(), mosaic.cols, mosaic.rows, true);
    return mosaic;
}

SimplifiedMesh MeshoptSimplify(const HeightField& field, double boundMetres, int* rounds,
                               double* reportedError) {
    const size_t cols = static_cast<size_t>(field.cols), rows = static_cast<size_t>(field.rows);
    std::vector<float> positions(cols * rows * 3);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t c = 0; c < cols; ++c) {
            float* p = &positions[(r * cols + c) * 3];
            p[0] = static_cast<float>(c * field.cellSizeX);
            p[1] = -static_cast<float>(r * field.cellSizeY);
            // Heights go from kilometres to metres, the unit of x and y, so that the simplifier
            // weighs all three axes alike.
            p[2] = field.heightsKm[r * cols + c] * 1000.0f;
        }
    }
    std::vector<unsigned int> indices;
    indices.reserve((cols - 1) * (rows - 1) * 6);
    for (size_t r = 1; r < rows; ++r) {
        for (size_t c = 1; c < cols; ++c) {
            const unsigned int tl = static_cast<unsigned int>((r - 1) * cols + c - 1);
            const unsigned int bl = static_cast<unsigned int>(r * cols + c - 1);
            // With y falling as rows rise, both triangles run counter-clockwise seen from above.
            indices.insert(indices.end(), {tl, bl, tl + 1, tl + 1, bl, bl + 1});
        }
    }
    // meshopt_simplify takes and returns errors relative to the mesh's extent; scale converts them
    // to and from metres. The 12 is the byte stride of three floats.
    const float scale = meshopt_simplifyScale(positions.data(), cols * rows, 12);
    float target = static_cast<float>(boundMetres) / scale;
    std::vector<unsigned int> result(indices.size());
    SimplifiedMesh mesh;
    for (*rounds = 1; *rounds <= 8; ++*rounds) {
        float error = 0.0f;
        // Every round starts again from the full index list, so errors do not build up from one
        // round to the next. The target index count of 0 leaves the error target, not a triangle
        // count, to end the simplification.
        const size_t count =
            meshopt_simplify(result.data(), indices.data(), indices.size(), positions.data(),
                             cols * rows, 12, 0, target, meshopt_SimplifyLockBorder, &error);
        *reportedError = error * scale;
        mesh = FromGridTriangles({result.begin(), result.begin() + static_cast<long>(count)});
        const SurfaceCheck check = CheckSurface(field, mesh.points, mesh.triangles);
        const double measured = check.maxErrorKm * 1000.0;
        mesh.errorMetres = measured;
        std::fprintf(stderr,
                     "meshopt round %d: target %.3g m, %zu triangles, measured %.3f m, %lld "
                     "folded, %lld points under two triangles, %lld under none\n",
                     *rounds, target * scale, count / 3, measured,
                     static_cast<long long>(check.notCounterClockwise),
                     static_cast<long long>(check.overlapping),
                     static_cast<long long>(check.uncovered));
        if (measured <= boundMetres) break;
        // measured is above the bound here, so the target shrinks: a bound of 0.2 m and a measured
        // 0.4 m multiply it by 0.475. The 0.95 aims a little inside the bound.
        target *= static_cast<float>(0.95 * boundMetres / measured);
    }
    // If no round met the bound, this is the last mesh tried, and its errorMetres is still above
    // boundMetres.
    return mesh;
}
