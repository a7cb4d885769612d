/*
 * Turns a laid-out solid from grid positions and metres into printed millimetres. MakeSolidFrame
 * derives one scale for the whole solid and one placement per tile, stored in the order of
 * layout.tiles. A SolidPlacer then applies them to single points, and the measuring functions
 * apply them to a tile's stored extremes. Points and measurements go through the same PlaceX and
 * PlaceY, so a box agrees with the coordinates written. The frame, layout and mesh passed together
 * must belong together, since placements and points are looked up by index.
 */
#include "SolidFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// Matches the row-by-row order of layout.tiles, which frame.placements follows, so the tile's col
// and row must come from this layout.
std::size_t TileIndex(const SolidLayout& layout, const SolidTile& tile) {
    return static_cast<std::size_t>(tile.row) * static_cast<std::size_t>(layout.tiling.cols) +
           static_cast<std::size_t>(tile.col);
}

// A grid column's and a grid row's place in millimetres, as written: x from the west edge, y
// from the south edge, each placed with its tile.
float PlaceX(const PreparedMesh& mesh, const SolidFrame& frame, const SolidFrame::Placement& place,
             double gridCol) {
    return static_cast<float>(place.xScale * (gridCol * mesh.cellSizeX * frame.scale) +
                              place.xShift);
}

float PlaceY(const PreparedMesh& mesh, const SolidFrame& frame, const SolidFrame::Placement& place,
             double gridRow) {
    // Rows count southward but y grows northward, hence the subtraction: with southRow 40, row 40
    // lands at 0 and row 0 lies farthest north.
    return static_cast<float>(
        place.yScale * ((frame.southRow - gridRow) * mesh.cellSizeY * frame.scale) + place.yShift);
}

}  // namespace

// Fails only with BadTiles, when the gap uses up a tile. Width and depth must not both be zero,
// because the scale is divided by the larger.
Result<SolidFrame> MakeSolidFrame(const PreparedMesh& mesh, const SolidLayout& layout,
                                  const PrintOptions& print) {
    SolidFrame frame;
    const int32_t cols = mesh.outCols, rows = mesh.outRows;
    // Column 0 lies west and row 0 north; the south-west corner is the origin.
    const double width = mesh.GridCol(cols - 1) * mesh.cellSizeX;
    const double depth = mesh.GridRow(rows - 1) * mesh.cellSizeY;
    // A tile size fits the larger side of an average tile. Ground of 3000 m by 2000 m in 3 x 1
    // tiles at tileSize 100 has shares of 1000 and 2000 m, so the scale is 0.05 mm per metre and
    // the whole measures 150 x 100 mm.
    if (print.tileSize > 0) {
        frame.scale =
            print.tileSize / std::max(width / layout.tiling.cols, depth / layout.tiling.rows);
    } else {
        frame.scale = print.printSize / std::max(width, depth);
    }
    frame.vertical = frame.scale * mesh.exaggeration;
    // The lowest point of the whole layout, not of each tile, so surfaces meet at the same height
    // across a cut.
    frame.lowest = layout.lowestMetres;
    frame.base = print.base;
    frame.southRow = mesh.GridRow(rows - 1);
    const double half = print.tileGap / 2;
    frame.placements.resize(layout.tiles.size());
    for (std::size_t k = 0; k < layout.tiles.size(); ++k) {
        const SolidTile& tile = layout.tiles[k];
        SolidFrame::Placement& place = frame.placements[k];
        // Without a gap the placement keeps its default values; the negated test also sends a NaN
        // here.
        if (!(half > 0)) continue;
        // The tile's share between its lines, and what is left of it inside the clearance.
        const double west = mesh.GridCol(tile.firstCol) * mesh.cellSizeX * frame.scale;
        const double east = mesh.GridCol(tile.lastCol) * mesh.cellSizeX * frame.scale;
        const double south =
            (frame.southRow - mesh.GridRow(tile.lastRow)) * mesh.cellSizeY * frame.scale;
        const double north =
            (frame.southRow - mesh.GridRow(tile.firstRow)) * mesh.cellSizeY * frame.scale;
        // Only sides shared with a neighbour move, each by half the gap; the outer edges of the
        // whole stay put.
        const double newWest = west + (tile.col > 0 ? half : 0);
        const double newEast = east - (tile.col + 1 < layout.tiling.cols ? half : 0);
        const double newSouth = south + (tile.row + 1 < layout.tiling.rows ? half : 0);
        const double newNorth = north - (tile.row > 0 ? half : 0);
        // Passing this test also means the tile had a width and depth above zero, which the
        // divisions below need.
        if (!(newEast > newWest) || !(newNorth > newSouth)) {
            return MakeFault(FaultKind::BadTiles,
                             "cannot make the tiles: the tile gap is as wide as a tile");
        }
        place.xScale = (newEast - newWest) / (east - west);
        // The shift keeps the moved edge exact after scaling. Two 50 mm tiles with a 0.4 mm gap
        // both get xScale 0.996; the eastern one runs from 50.2 to 100, so its shift is 50.2 -
        // 0.996 * 50 = 0.4.
        place.xShift = newWest - place.xScale * west;
        place.yScale = (newNorth - newSouth) / (north - south);
        place.yShift = newSouth - place.yScale * south;
    }
    return frame;
}

SolidPlacer::SolidPlacer(const PreparedMesh& mesh, const SolidLayout& layout,
                         const SolidFrame& frame, const SolidTile& tile)
    : mesh_(mesh),
      layout_(layout),
      frame_(frame),
      place_(frame.placements[TileIndex(layout, tile)]) {
    // Computed once per grid line, so all mesh points on a line get the identical float. X and Y
    // read place_, which must be set first.
    xs_.resize(static_cast<std::size_t>(mesh.outCols));
    for (int32_t c = 0; c < mesh.outCols; ++c) xs_[c] = X(mesh.GridCol(c));
    ys_.resize(static_cast<std::size_t>(mesh.outRows));
    for (int32_t r = 0; r < mesh.outRows; ++r) ys_[r] = Y(mesh.GridRow(r));
}

float SolidPlacer::X(double gridCol) const {
    return PlaceX(mesh_, frame_, place_, gridCol);
}

float SolidPlacer::Y(double gridRow) const {
    return PlaceY(mesh_, frame_, place_, gridRow);
}

// The height of a surface point above the base plane, mm, as written: a height the factor
// carries beyond the float range stays the largest float.
float SolidPlacer::TopZ(double heightMetres) const {
    return static_cast<float>(
        ClampToFloatRange(frame_.base + (heightMetres - frame_.lowest) * frame_.vertical));
}

// kNoSolidPoint must not be passed: it would be read as an extra far out of range.
// ForEachClosingFacet tests for it before visiting.
std::array<float, 3> SolidPlacer::operator()(SolidPoint point) const {
    const bool onBase = (point & kBasePoint) != 0;
    const SolidPoint p = point & ~kBasePoint;
    std::array<float, 3> at{};
    if (p < layout_.meshPoints) {
        const uint32_t cols = static_cast<uint32_t>(mesh_.outCols);
        // A listed mesh keeps only some grid points, so its vertex number is first turned into a
        // grid index. With 100 columns, index 250 is column 50, row 2.
        const uint32_t index = mesh_.listed ? mesh_.points[p] : p;
        at = {xs_[index % cols], ys_[index / cols], TopZ(SolidHeightMetres(mesh_.vertices[p]))};
    } else {
        const SolidExtra& extra = layout_.Extra(p);
        switch (extra.kind) {
            case SolidExtra::Kind::Cut:
                at = {X(extra.gridX), Y(extra.gridY), TopZ(extra.heightMetres)};
                break;
            case SolidExtra::Kind::Wall: {
                // Placing the point underneath first gives the same x and y, so the edge stays
                // vertical; a top at 12 mm with fraction 0.5 gives 6 mm.
                at = (*this)(extra.under);
                at[2] = static_cast<float>(static_cast<double>(at[2]) * extra.fraction);
                break;
            }
            case SolidExtra::Kind::Centre:
                // The middle of the rectangle, from its corners as written.
                at = {static_cast<float>(xs_.back() * 0.5), static_cast<float>(ys_.front() * 0.5),
                      0.0f};
                break;
        }
    }
    // Last, so that a base point shares x and y exactly with the point above it.
    if (onBase) at[2] = 0.0f;
    return at;
}

SolidBox MeasureSolidTile(const PreparedMesh& mesh, const SolidLayout& layout,
                          const SolidFrame& frame, const SolidTile& tile) {
    SolidBox box;
    const SolidFrame::Placement& place = frame.placements[TileIndex(layout, tile)];
    box.west = PlaceX(mesh, frame, place, tile.westGrid);
    box.east = PlaceX(mesh, frame, place, tile.eastGrid);
    box.north = PlaceY(mesh, frame, place, tile.northGrid);
    box.south = PlaceY(mesh, frame, place, tile.southGrid);
    // The same formula as TopZ: base 2, lowest 100 m and vertical 0.05 put a 300 m summit at 12
    // mm.
    box.top = static_cast<float>(
        ClampToFloatRange(frame.base + (tile.highestMetres - frame.lowest) * frame.vertical));
    return box;
}

SolidBox MeasureSolid(const PreparedMesh& mesh, const SolidLayout& layout,
                      const SolidFrame& frame) {
    SolidBox whole;
    bool any = false;
    for (const SolidTile& tile : layout.tiles) {
        if (tile.AtSea()) continue;
        const SolidBox box = MeasureSolidTile(mesh, layout, frame, tile);
        // The first tile with land seeds the box, keeping the default values out of the minima and
        // maxima. If every tile is at sea, the default box is returned.
        if (!any) {
            whole = box;
            any = true;
            continue;
        }
        whole.west = std::min(whole.west, box.west);
        whole.east = std::max(whole.east, box.east);
        whole.south = std::min(whole.south, box.south);
        whole.north = std::max(whole.north, box.north);
        whole.top = std::max(whole.top, box.top);
    }
    return whole;
}

double SolidTileFootprint(const SolidLayout& layout, const SolidFrame& frame,
                          const SolidTile& tile) {
    const SolidFrame::Placement& place = frame.placements[TileIndex(layout, tile)];
    // Square metres take the scale twice, then the tile's own shrinkage on each axis: 1,000,000 at
    // scale 0.05 is 2500 square mm, or about 2480 with both placement scales at 0.996.
    return tile.footprintSquareMetres * frame.scale * frame.scale * place.xScale * place.yScale;
}
