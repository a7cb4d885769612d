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

// Calls visit(a, b, c) with the corners in millimetres of every facet of tile, in the order and
// with the stops of ForEachSolidFacet. The cells of a uniform mesh are placed a row of points
// at a time, each point once rather than once for each of its six triangles: two thirds of
// the STL writer's time on a large grid went to placing the same points again.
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
    placeRow(tile.firstRow, above);
    for (int64_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
        if (stop()) return;
        placeRow(r, below);
        const auto corner = [&](int64_t k) -> const Corner& {
            const std::size_t c = static_cast<std::size_t>(k % cols - first);
            return k / cols == r ? below[c] : above[c];
        };
        for (int64_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(cols, r, c, second);
                if (SolidKeeps(mesh, layout.shaped, t))
                    visit(corner(t.a), corner(t.b), corner(t.c));
            }
        }
        above.swap(below);
    }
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
