#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Fault.h"
#include "PreparedMesh.h"
#include "PrintOptions.h"
#include "Solid.h"

// The millimetres of a laid-out solid: +X east, +Y north, +Z up, the whole model's south-west
// corner on the base plane at the origin. The longer horizontal side of the whole model is
// print.printSize long (or a tile's share of it print.tileSize); heights take the horizontal
// scale times the mesh's height factor (true proportions at 1.0), limited to the finite float
// range, and the base plane lies print.base below the lowest point of the surface kept. Every
// tile keeps its place in the whole; a clearance (print.tileGap) shortens each tile by half of
// it at every cut, scaling it toward its far sides, so that neighbours end the clearance apart.
struct SolidFrame {
    double scale = 0;     // mm per metre, horizontally
    double vertical = 0;  // mm per metre of height: scale times the exaggeration
    double lowest = 0;    // the lowest surface point, metres
    double base = 0;      // mm
    double southRow = 0;  // the grid row of the southern edge, where y is 0
    // For each tile, x' = xScale * x + xShift and y' likewise (mm): 1 and 0 without clearance.
    struct Placement {
        double xScale = 1, xShift = 0, yScale = 1, yShift = 0;
    };
    std::vector<Placement> placements;
};

// The frame of layout (laid out from mesh) for print. Refused (BadTiles) when a clearance
// leaves a tile no width: "cannot make the tiles: the tile gap is as wide as a tile".
Result<SolidFrame> MakeSolidFrame(const PreparedMesh& mesh, const SolidLayout& layout,
                                  const PrintOptions& print);

// The position in millimetres of the points of one tile, as a file holds them (floats).
class SolidPlacer {
  public:
    SolidPlacer(const PreparedMesh& mesh, const SolidLayout& layout, const SolidFrame& frame,
                const SolidTile& tile);
    std::array<float, 3> operator()(SolidPoint point) const;

  private:
    float TopZ(double heightMetres) const;
    float X(double gridCol) const;
    float Y(double gridRow) const;

    const PreparedMesh& mesh_;
    const SolidLayout& layout_;
    const SolidFrame& frame_;
    SolidFrame::Placement place_;
    std::vector<float> xs_, ys_;  // of the output columns and rows
};

// Calls visit(a, b, c) with the corners in millimetres of the surface facets of the cell rows
// [firstRow, endRow) of tile, a uniform mesh's (SolidTop::GridCells; a cell row is numbered by
// its southern points' grid row), in the order of ForEachSolidFacet; returns false when stop()
// ended it. The points are placed a row at a time, each point once rather than once for each
// of its six triangles (two thirds of the STL writer's time on a large grid went to placing
// the same points again), and each cell's corners taken straight from the two rows (two
// divisions of an output index by the row length for each corner made the surface 1.4 times
// as slow). Reads only what it is given: the rows of one tile may be walked on several threads.
template <typename Stop, typename Visit>
bool ForEachPlacedCellFacet(const PreparedMesh& mesh, const SolidLayout& layout,
                            const SolidPlacer& place, const SolidTile& tile, int64_t firstRow,
                            int64_t endRow, Stop stop, Visit visit) {
    using Corner = std::array<float, 3>;
    const int64_t cols = mesh.outCols;
    const int32_t first = tile.firstCol;
    const std::size_t width = static_cast<std::size_t>(tile.lastCol - first + 1);
    std::vector<Corner> above(width), below(width);
    const auto placeRow = [&](int64_t r, std::vector<Corner>& row) {
        for (std::size_t k = 0; k < width; ++k) {
            row[k] = place(static_cast<SolidPoint>(r * cols + first + static_cast<int64_t>(k)));
        }
    };
    placeRow(firstRow - 1, above);
    for (int64_t r = firstRow; r < endRow; ++r) {
        if (stop()) return false;
        placeRow(r, below);
        for (int64_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
            const std::size_t k = static_cast<std::size_t>(c - first);
            const Corner& topLeft = above[k - 1];
            const Corner& topRight = above[k];
            const Corner& bottomLeft = below[k - 1];
            const Corner& bottomRight = below[k];
            // CellTriangle's two triangles of the cell, in its corners' order.
            if (SolidKeeps(mesh, layout.shaped, CellTriangle(cols, r, c, false)))
                visit(topLeft, bottomLeft, topRight);
            if (SolidKeeps(mesh, layout.shaped, CellTriangle(cols, r, c, true)))
                visit(topRight, bottomLeft, bottomRight);
        }
        above.swap(below);
    }
    return true;
}

// Calls visit(a, b, c) with the corners in millimetres of every facet of tile, in the order and
// with the stops of ForEachSolidFacet (a uniform mesh's cells through ForEachPlacedCellFacet).
template <typename Stop, typename Visit>
void ForEachPlacedFacet(const PreparedMesh& mesh, const SolidLayout& layout,
                        const SolidFrame& frame, const SolidTile& tile, Stop stop, Visit visit) {
    const SolidPlacer place(mesh, layout, frame, tile);
    if (tile.topKind != SolidTop::GridCells) {
        ForEachSolidFacet(mesh, layout, tile, stop, [&](SolidPoint a, SolidPoint b, SolidPoint c) {
            visit(place(a), place(b), place(c));
        });
        return;
    }
    if (!ForEachPlacedCellFacet(mesh, layout, place, tile, tile.firstRow + 1, tile.lastRow + 1,
                                stop, visit))
        return;
    ForEachClosingFacet(tile, stop, [&](SolidPoint a, SolidPoint b, SolidPoint c) {
        visit(place(a), place(b), place(c));
    });
}

// The outer box of one tile's solid, millimetres, from the very floats written.
struct SolidBox {
    float west = 0, east = 0, south = 0, north = 0, top = 0;  // the bottom is z 0
    double Width() const { return static_cast<double>(east) - west; }
    double Depth() const { return static_cast<double>(north) - south; }
    double Height() const { return top; }
};

// The box of tile (one not wholly at sea), and the box of every such tile together.
SolidBox MeasureSolidTile(const PreparedMesh& mesh, const SolidLayout& layout,
                          const SolidFrame& frame, const SolidTile& tile);
SolidBox MeasureSolid(const PreparedMesh& mesh, const SolidLayout& layout, const SolidFrame& frame);

// What the bottom of tile covers, square millimetres.
double SolidTileFootprint(const SolidLayout& layout, const SolidFrame& frame,
                          const SolidTile& tile);
