#include "TileJoin.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "GridLayout.h"
#include "HeightGaps.h"
#include "JoinRules.h"
#include "MeshCode.h"
#include "PrintableText.h"

namespace {

std::string Describe(const DemTile& tile) {
    return (tile.type.empty() ? std::string("a DEM") : PrintableText(tile.type)) + " (mesh " +
           PrintableText(tile.meshCode) + ", " + std::to_string(tile.cols) + "x" +
           std::to_string(tile.rows) + ")";
}

// How many cells of size span / count fit into length, when a whole number do.
bool WholeCells(int64_t length, int64_t span, int64_t count, int64_t& cells) {
    if (length * count % span != 0) return false;
    cells = length * count / span;
    return true;
}

}  // namespace

Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps) {
    if (tiles.empty()) return MakeFault(FaultKind::NoDem, "no DEM to join");
    std::vector<MeshBounds> bounds(tiles.size());
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const DemTile& tile = tiles[k];
        if (!MeshCodeBounds(tile.meshCode, bounds[k])) {
            return MakeFault(FaultKind::BadContent,
                             "\"" + PrintableText(tile.meshCode) + "\" is not a mesh code");
        }
        const int64_t cells = int64_t{tile.cols} * tile.rows;
        if (tile.cols < 1 || tile.rows < 1 || tile.start < 0 ||
            tile.start + static_cast<int64_t>(tile.heights.size()) > cells) {
            return MakeFault(FaultKind::BadContent,
                             Describe(tile) + " holds more heights than its grid");
        }
    }
    if (Fault fault = CheckOneTilePerMesh(tiles)) return fault;
    // Every tile's cells must have the first tile's size: span / count, compared exactly.
    const DemTile& first = tiles[0];
    const int64_t spanY = bounds[0].north - bounds[0].south;
    const int64_t spanX = bounds[0].east - bounds[0].west;
    MeshBounds all = bounds[0];
    for (std::size_t k = 1; k < tiles.size(); ++k) {
        const MeshBounds& b = bounds[k];
        if ((b.north - b.south) * first.rows != spanY * tiles[k].rows ||
            (b.east - b.west) * first.cols != spanX * tiles[k].cols) {
            return MakeFault(FaultKind::MixedResolutions,
                             "tiles of different resolutions cannot be joined: " + Describe(first) +
                                 " and " + Describe(tiles[k]),
                             {}, {Describe(first), Describe(tiles[k])});
        }
        all.south = std::min(all.south, b.south);
        all.west = std::min(all.west, b.west);
        all.north = std::max(all.north, b.north);
        all.east = std::max(all.east, b.east);
    }
    int64_t rows = 0;
    int64_t cols = 0;
    std::vector<int64_t> firstRow(tiles.size());
    std::vector<int64_t> firstCol(tiles.size());
    bool aligned = WholeCells(all.north - all.south, spanY, first.rows, rows) &&
                   WholeCells(all.east - all.west, spanX, first.cols, cols);
    for (std::size_t k = 0; aligned && k < tiles.size(); ++k) {
        aligned = WholeCells(all.north - bounds[k].north, spanY, first.rows, firstRow[k]) &&
                  WholeCells(bounds[k].west - all.west, spanX, first.cols, firstCol[k]);
    }
    if (!aligned) return MakeFault(FaultKind::BadContent, "the cells of the tiles do not line up");
    std::vector<TilePlace> tilePlaces;
    tilePlaces.reserve(tiles.size());
    for (std::size_t k = 0; k < tiles.size(); ++k)
        tilePlaces.push_back({&tiles[k], firstRow[k], firstCol[k]});
    if (Fault fault = CheckJoinSpread(tilePlaces, cols, rows)) return fault;
    if (rows > kMaxGridPoints || cols > kMaxGridPoints || rows * cols > kMaxGridPoints) {
        return MakeFault(FaultKind::TooLarge, "the joined grid would have " + std::to_string(cols) +
                                                  "x" + std::to_string(rows) +
                                                  " points, more than 100 million");
    }

    TerrainGrid grid = MakeGrid(static_cast<int32_t>(cols), static_cast<int32_t>(rows));
    if (!grid.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    SetGridSpacing(grid, static_cast<double>(all.south), static_cast<double>(all.west),
                   static_cast<double>(all.north), static_cast<double>(all.east));
    std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), kNoHeightKm);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const DemTile& tile = tiles[k];
        const std::size_t tileCols = static_cast<std::size_t>(tile.cols);
        std::size_t cell = static_cast<std::size_t>(tile.start);
        const float* height = tile.heights.data();
        const float* const end = height + tile.heights.size();
        // Row by row: the tile's row r is the grid's row firstRow + r, from column firstCol on.
        while (height != end) {
            const std::size_t r = cell / tileCols;
            const std::size_t c = cell % tileCols;
            const std::size_t run = std::min(tileCols - c, static_cast<std::size_t>(end - height));
            float* target = grid.Row(static_cast<int32_t>(firstRow[k] + static_cast<int64_t>(r))) +
                            firstCol[k] + static_cast<int64_t>(c);
            std::copy(height, height + run, target);
            height += run;
            cell += run;
        }
    }
    FillHeightGaps(grid.heights.get(), grid.cols, grid.rows, keepGaps);
    grid.usable = true;
    return grid;
}
