#include "TileJoin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "CountWords.h"
#include "GridLayout.h"
#include "HeightGaps.h"
#include "JoinRules.h"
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

bool SameBounds(const MeshBounds& a, const MeshBounds& b) {
    return a.south == b.south && a.west == b.west && a.north == b.north && a.east == b.east;
}

// A digest of the heights' bits (FNV-1a, 64 bits): two tiles of one mesh whose digests,
// grids and starts agree are taken for one tile given twice.
uint64_t HeightsDigest(const std::vector<float>& heights) {
    uint64_t digest = 14695981039346656037ull;
    for (const float height : heights) {
        uint32_t bits;
        std::memcpy(&bits, &height, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8) {
            digest ^= (bits >> shift) & 0xFF;
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

std::string Quoted(const std::string& source) {
    return "\"" + PrintableText(source) + "\"";
}

}  // namespace

Result<TileJoin> TileJoin::Plan(const std::vector<DemTile>& heads) {
    if (heads.empty()) return MakeFault(FaultKind::NoDem, "no DEM to join");
    std::vector<MeshBounds> bounds(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const DemTile& tile = heads[k];
        if (!MeshCodeBounds(tile.meshCode, bounds[k])) {
            return MakeFault(FaultKind::BadContent,
                             "\"" + PrintableText(tile.meshCode) + "\" is not a mesh code");
        }
        if (tile.cols < 1 || tile.rows < 1) {
            return MakeFault(FaultKind::BadContent, Describe(tile) + " has no grid");
        }
    }
    // Every tile's cells must have the first tile's size: span / count, compared exactly.
    const DemTile& first = heads[0];
    const int64_t spanY = bounds[0].north - bounds[0].south;
    const int64_t spanX = bounds[0].east - bounds[0].west;
    TileJoin join;
    join.all_ = bounds[0];
    MeshBounds& all = join.all_;
    for (std::size_t k = 1; k < heads.size(); ++k) {
        const MeshBounds& b = bounds[k];
        if ((b.north - b.south) * first.rows != spanY * heads[k].rows ||
            (b.east - b.west) * first.cols != spanX * heads[k].cols) {
            return MakeFault(FaultKind::MixedResolutions,
                             "tiles of different resolutions cannot be joined: " + Describe(first) +
                                 " and " + Describe(heads[k]),
                             {}, {Describe(first), Describe(heads[k])});
        }
        all.south = std::min(all.south, b.south);
        all.west = std::min(all.west, b.west);
        all.north = std::max(all.north, b.north);
        all.east = std::max(all.east, b.east);
    }
    std::vector<int64_t> firstRow(heads.size());
    std::vector<int64_t> firstCol(heads.size());
    bool aligned = WholeCells(all.north - all.south, spanY, first.rows, join.rows_) &&
                   WholeCells(all.east - all.west, spanX, first.cols, join.cols_);
    for (std::size_t k = 0; aligned && k < heads.size(); ++k) {
        aligned = WholeCells(all.north - bounds[k].north, spanY, first.rows, firstRow[k]) &&
                  WholeCells(bounds[k].west - all.west, spanX, first.cols, firstCol[k]);
    }
    if (!aligned) return MakeFault(FaultKind::BadContent, "the cells of the tiles do not line up");
    std::vector<TilePlace> tilePlaces;
    tilePlaces.reserve(heads.size());
    for (std::size_t k = 0; k < heads.size(); ++k)
        tilePlaces.push_back({&heads[k], firstRow[k], firstCol[k]});
    if (Fault fault = CheckJoinSpread(tilePlaces, join.cols_, join.rows_)) return fault;
    const int64_t cols = join.cols_;
    const int64_t rows = join.rows_;
    if (rows > kMaxGridPoints || cols > kMaxGridPoints || rows * cols > kMaxGridPoints) {
        return MakeFault(FaultKind::TooLarge, "the joined grid would have " + std::to_string(cols) +
                                                  "x" + std::to_string(rows) +
                                                  " points, more than " +
                                                  MillionCount(kMaxGridPoints));
    }
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const bool known =
            std::any_of(join.places_.begin(), join.places_.end(),
                        [&](const MeshPlace& p) { return SameBounds(p.bounds, bounds[k]); });
        if (known) continue;
        MeshPlace place;
        place.bounds = bounds[k];
        place.row = firstRow[k];
        place.col = firstCol[k];
        join.places_.push_back(std::move(place));
    }
    return join;
}

Result<TerrainGrid> TileJoin::MakeGrid() const {
    TerrainGrid grid = ::MakeGrid(static_cast<int32_t>(cols_), static_cast<int32_t>(rows_));
    if (!grid.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    SetGridSpacing(grid, static_cast<double>(all_.south), static_cast<double>(all_.west),
                   static_cast<double>(all_.north), static_cast<double>(all_.east));
    // Cells no tile says anything of have no data; the fill marks them so (FillHeightGaps).
    std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), kUncoveredKm);
    return grid;
}

Fault TileJoin::Place(TerrainGrid& grid, const DemTile& tile) {
    MeshBounds bounds{};
    MeshPlace* place = nullptr;
    if (MeshCodeBounds(tile.meshCode, bounds)) {
        for (MeshPlace& p : places_) {
            if (SameBounds(p.bounds, bounds)) place = &p;
        }
    }
    if (place == nullptr) {
        return MakeFault(FaultKind::BadContent,
                         Describe(tile) +
                             " was not among the tiles the input announced: a "
                             "document holds one DEM");
    }
    const int64_t cells = int64_t{tile.cols} * tile.rows;
    if (tile.cols < 1 || tile.rows < 1 || tile.start < 0 ||
        tile.start + static_cast<int64_t>(tile.heights.size()) > cells) {
        return MakeFault(FaultKind::BadContent,
                         Describe(tile) + " holds more heights than its grid");
    }
    const uint64_t digest = HeightsDigest(tile.heights);
    if (place->placed) {
        const bool same = place->type == tile.type && place->cols == tile.cols &&
                          place->rows == tile.rows && place->start == tile.start &&
                          place->count == tile.heights.size() && place->heightsDigest == digest;
        if (same) return {};
        return MakeFault(FaultKind::BadContent,
                         "two different tiles have the mesh code " + PrintableText(tile.meshCode) +
                             ": " + Quoted(place->source) + " and " + Quoted(tile.source));
    }
    // The tile's cells must be the grid's: a tile read whole need not be the one whose head
    // was planned (a document's later DEM, or an input that changed between the passes).
    const MeshBounds& b = place->bounds;
    if (int64_t{tile.rows} * (all_.north - all_.south) != rows_ * (b.north - b.south) ||
        int64_t{tile.cols} * (all_.east - all_.west) != cols_ * (b.east - b.west)) {
        return MakeFault(FaultKind::MixedResolutions,
                         Describe(tile) + " does not have the cells of the tiles it joins");
    }
    place->placed = true;
    place->type = tile.type;
    place->cols = tile.cols;
    place->rows = tile.rows;
    place->start = tile.start;
    place->count = tile.heights.size();
    place->heightsDigest = digest;
    place->source = tile.source;

    const std::size_t tileCols = static_cast<std::size_t>(tile.cols);
    std::size_t cell = static_cast<std::size_t>(tile.start);
    const float* height = tile.heights.data();
    const float* const end = height + tile.heights.size();
    // Row by row: the tile's row r is the grid's row row + r, from column col on.
    while (height != end) {
        const std::size_t r = cell / tileCols;
        const std::size_t c = cell % tileCols;
        const std::size_t run = std::min(tileCols - c, static_cast<std::size_t>(end - height));
        float* target = grid.Row(static_cast<int32_t>(place->row + static_cast<int64_t>(r))) +
                        place->col + static_cast<int64_t>(c);
        std::copy(height, height + run, target);
        height += run;
        cell += run;
    }
    return {};
}

void TileJoin::Finish(TerrainGrid& grid, bool keepGaps) const {
    FillHeightGaps(grid.heights.get(), grid.cols, grid.rows, keepGaps, &grid.noData);
    grid.usable = true;
}

Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps) {
    Result<TileJoin> join = TileJoin::Plan(tiles);
    if (!join) return join.Failure();
    Result<TerrainGrid> grid = join->MakeGrid();
    if (!grid) return grid;
    for (const DemTile& tile : tiles) {
        if (Fault fault = join->Place(grid.Value(), tile)) return fault;
    }
    join->Finish(grid.Value(), keepGaps);
    return grid;
}
