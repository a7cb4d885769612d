#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fault.h"
#include "PreparedMesh.h"
#include "Triangles.h"

// The solid a printer is given, laid out once from a prepared surface and shared by every
// format that prints (STL, 3MF): which triangles close it, cut into which tiles and parts.
// The layout is topology in the mesh's own terms (its points, and the few points the solid
// adds); the millimetres come later from a frame (SolidFrame.h), so that a change of print
// size, base, height factor or clearance lays nothing out again.
//
// Seen from above with +X east and +Y north, surface triangles run counter-clockwise: every
// solid is the surface it keeps, a vertical wall of two facets (more where the outline meets
// itself) under each edge of the surface's outline, down to the base plane, and a bottom on
// that plane under exactly what the surface covers.

// The one rule of what a shaped solid leaves out: a point at sea or without data
// (SeaOrWithoutData: both carry the sea marker, neither is land). A shaped solid keeps the
// triangles none of whose corners it leaves out, so its outline runs through kept points only
// and no surface point lies at a marker.
inline bool LeftOutOfSolid(const GridVertex& vertex) {
    return SeaOrWithoutData(vertex);
}

// A surface point's height in metres as the solid takes it: a height beyond the float range
// (the height factor's guard leaves none, but a hand-made mesh may) as 0.
inline double SolidHeightMetres(const GridVertex& vertex) {
    return std::isfinite(vertex.y) ? static_cast<double>(vertex.y) * 1000.0 : 0.0;
}

// A point of a solid: below kBasePoint, a vertex of the mesh (its index in mesh.vertices)
// or, from layout.meshPoints on, a point the layout adds (extras[point - meshPoints]); with
// kBasePoint set, the point on the base plane under that point.
using SolidPoint = uint32_t;
constexpr SolidPoint kBasePoint = 0x80000000u;
constexpr SolidPoint kNoSolidPoint = 0xffffffffu;

// A point the layout adds to the mesh's.
struct SolidExtra {
    enum class Kind : uint8_t {
        // Where a cut between tiles crosses a surface edge (or a corner of four tiles inside a
        // triangle): its grid position, fractional along the cut, and its height.
        Cut,
        // A point up the vertical wall under point `under`, at `fraction` of its height above
        // the base plane: where the outline passes a point more than once, each pass after the
        // first takes a vertical edge of its own there, so that every edge joins two facets.
        Wall,
        // The centre of a rectangle's base, which its bottom is fanned from.
        Centre,
    };
    Kind kind = Kind::Cut;
    double gridX = 0;         // Cut: grid columns from the west edge (fractional between points)
    double gridY = 0;         // Cut: grid rows from the north edge
    double heightMetres = 0;  // Cut: the surface's height there, before the height factor
    SolidPoint under = 0;     // Wall
    double fraction = 0;      // Wall: 0 < fraction < 1
};

// A wall under one edge of a tile's outline, from a to b (the surface on its left seen from
// above): facets from the edge down to the base plane, facing outward. splitA and splitB are
// Wall points up the vertical edges under a and b, or kNoSolidPoint.
struct SolidWall {
    SolidPoint a = 0;
    SolidPoint b = 0;
    SolidPoint splitA = kNoSolidPoint;
    SolidPoint splitB = kNoSolidPoint;

    int64_t Facets() const {
        return 2 + (splitA != kNoSolidPoint ? 1 : 0) + (splitB != kNoSolidPoint ? 1 : 0);
    }
};

// How the surface of a tile is given.
enum class SolidTop : uint8_t {
    GridCells,  // the cells of the uniform mesh within the tile's lines, those it keeps
    MeshList,   // the listed mesh's triangles, those it keeps (one tile)
    OwnList,    // the tile's own triangles (top), cut from the mesh's
};

// One tile: a closed solid of one or more parts (or none, wholly at sea).
struct SolidTile {
    int32_t col = 0;  // 0 the western column of tiles
    int32_t row = 0;  // 0 the northern row
    // The output grid's lines that bound it: columns firstCol..lastCol, rows firstRow..lastRow.
    int32_t firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    SolidTop topKind = SolidTop::GridCells;
    std::vector<SolidPoint> top;  // OwnList: three points a triangle
    int64_t topTriangles = 0;     // the surface triangles it keeps
    std::vector<SolidWall> walls;
    std::vector<SolidPoint> bottom;    // three base points a facet, facing down
    int64_t parts = 0;                 // sets of facets joined by edges: islands, as cut
    double footprintSquareMetres = 0;  // what its bottom covers, on the ground
    // The extremes of its points: grid columns and rows (as GridCol, GridRow give them, with
    // cut points between), and the lowest and highest surface heights, metres before the
    // factor.
    double westGrid = 0, eastGrid = 0, northGrid = 0, southGrid = 0;
    double lowestMetres = 0, highestMetres = 0;

    bool AtSea() const { return topTriangles == 0; }
    // The facets of the tile's file: surface, walls and bottom.
    int64_t Facets() const;
};

// How the solid is cut: tiles across (west to east) and down (north to south).
struct SolidTiling {
    int32_t cols = 1;
    int32_t rows = 1;
};

struct SolidLayout {
    bool shaped = false;  // the sea and points without data left out
    SolidTiling tiling;
    uint32_t meshPoints = 0;  // mesh.vertices.size(); extras are numbered after them
    std::vector<SolidExtra> extras;
    std::vector<SolidTile> tiles;  // row by row from the north, west to east in a row
    // The lowest and highest point of the surface the solid keeps, metres before the factor:
    // the base lies under the lowest.
    double lowestMetres = 0;
    double highestMetres = 0;

    const SolidTile& Tile(int32_t col, int32_t row) const {
        return tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(tiling.cols) +
                     static_cast<std::size_t>(col)];
    }
    const SolidExtra& Extra(SolidPoint point) const { return extras[point - meshPoints]; }
    int64_t Parts() const;
    int64_t WrittenTiles() const;  // the tiles not wholly at sea
};

// Lays out the solid of mesh: shaped, the triangles SolidKeeps keeps, else every triangle (the
// rectangle); cut along output grid lines into tiling's tiles, as equal as
// whole cells make them (a listed mesh's triangles are cut where the lines cross them, each cut
// point made once and shared by the tiles on either side).
//
// The rectangle of one tile is the solid the STL writer has always written, facet for facet:
// a uniform mesh's cells row by row, the walls from its north-east corner westward, a bottom
// fanned from its centre; a listed mesh's triangles, the walls under its kept border points
// and a bottom zipped between its sides in as few facets as they need. Every other solid
// takes its walls edge by edge and, for a uniform mesh, a bottom of one strip of facets per
// run of cells in a row (from the outline's points only); for a listed mesh, the bottom
// mirrors the surface.
//
// Inland points left out (points without data, or sea the land encloses) are holes through
// the solid: nothing is made up where the data has no height.
//
// Refused, laying out nothing: NoExtent as the STL writer words it for a mesh without
// horizontal extent (fewer than two rows or columns, a zero or non-finite spacing, a repeated
// row or column, a listed mesh without its corners unless shaped); BadTiles for more tiles than
// cells
// ("cannot make 5 x 1 tiles of 3 x 40 cells"); NoLand when shaped and no triangle is kept
// ("cannot make a solid: every point is sea or without data, and the sea is left out").
// Throws std::bad_alloc when memory cannot be had.
Result<SolidLayout> LayOutSolid(const PreparedMesh& mesh, bool shaped, SolidTiling tiling);

// The refusal of a solid without horizontal extent (NoExtent, as LayOutSolid words it), for a
// plan that knows it before any mesh is made.
Fault SolidNoExtentFault();

// The output grid line where tile k of count begins along an axis of cells cells: the lines
// k * cells / count rounded down, so that tiles differ by a cell at most.
int32_t TileLine(int32_t k, int32_t count, int32_t cells);

// Calls visit(a, b, c) for every facet of tile in the order a file holds them: the surface,
// the walls, the bottom; each counter-clockwise seen from outside, its corners SolidPoints.
// stop() is asked before each block of facets (under a MiB of any format) and ends the walk
// when it says true.
template <typename Stop, typename Visit>
void ForEachSolidFacet(const PreparedMesh& mesh, const SolidLayout& layout, const SolidTile& tile,
                       Stop stop, Visit visit);

// Whether a solid keeps triangle t of mesh: every triangle unless shaped. Shaped, a triangle of
// the uniform grid is kept when none of its corners is left out, so that the outline runs
// through kept points: a triangle reaching a left-out point would carry the sea marker into
// the surface, a slope down to -1 m along every coast and a pit at every inland point
// without data. A listed (simplified) mesh has shaped its coast already: its triangles lie on
// land, on sea, or across the band of points along the coast, and the solid keeps those with
// at most one corner left out, so that its outline follows the simplifier's coast through the
// middle of that band (the whole band would add a cell of sea around every island; only its
// land side, a cell less, and would part islands at every narrow neck the simplifier spans).
inline bool SolidKeeps(const PreparedMesh& mesh, bool shaped, const Triangle& t) {
    if (!shaped) return true;
    const bool a = LeftOutOfSolid(mesh.vertices[static_cast<std::size_t>(t.a)]);
    const bool b = LeftOutOfSolid(mesh.vertices[static_cast<std::size_t>(t.b)]);
    const bool c = LeftOutOfSolid(mesh.vertices[static_cast<std::size_t>(t.c)]);
    return mesh.listed ? int(a) + int(b) + int(c) <= 1 : !(a || b || c);
}

// The two halves of ForEachSolidFacet: the surface the tile keeps, then the walls and the
// bottom that close it. Each returns false when stop() ended it.
template <typename Stop, typename Visit>
bool ForEachSurfaceFacet(const PreparedMesh& mesh, const SolidLayout& layout, const SolidTile& tile,
                         Stop stop, Visit visit) {
    constexpr std::size_t kBlock = 3 * 16384;
    if (stop()) return false;
    switch (tile.topKind) {
        case SolidTop::GridCells: {
            const int64_t cols = mesh.outCols;
            for (int64_t r = tile.firstRow + 1; r <= tile.lastRow; ++r) {
                if (stop()) return false;
                for (int64_t c = tile.firstCol + 1; c <= tile.lastCol; ++c) {
                    for (bool second : {false, true}) {
                        const Triangle t = CellTriangle(cols, r, c, second);
                        if (SolidKeeps(mesh, layout.shaped, t)) {
                            visit(static_cast<SolidPoint>(t.a), static_cast<SolidPoint>(t.b),
                                  static_cast<SolidPoint>(t.c));
                        }
                    }
                }
            }
            return true;
        }
        case SolidTop::MeshList: {
            const std::vector<uint32_t>& list = mesh.triangles;
            for (std::size_t k = 0; k + 2 < list.size(); k += 3) {
                if (k % kBlock == 0 && k > 0 && stop()) return false;
                const Triangle t{list[k], list[k + 1], list[k + 2]};
                if (SolidKeeps(mesh, layout.shaped, t)) visit(list[k], list[k + 1], list[k + 2]);
            }
            return true;
        }
        case SolidTop::OwnList:
            for (std::size_t k = 0; k + 2 < tile.top.size(); k += 3) {
                if (k % kBlock == 0 && k > 0 && stop()) return false;
                visit(tile.top[k], tile.top[k + 1], tile.top[k + 2]);
            }
            return true;
    }
    return true;
}

template <typename Stop, typename Visit>
bool ForEachClosingFacet(const SolidTile& tile, Stop stop, Visit visit) {
    constexpr std::size_t kBlock = 16384;
    for (std::size_t k = 0; k < tile.walls.size(); ++k) {
        if (k % kBlock == 0 && stop()) return false;
        const SolidWall& wall = tile.walls[k];
        const SolidPoint a = wall.a, b = wall.b;
        const SolidPoint aBase = a | kBasePoint, bBase = b | kBasePoint;
        // The wall's outline runs a, (splitA), aBase, bBase, (splitB), b: fanned so that no
        // facet has three corners on one vertical.
        if (wall.splitA == kNoSolidPoint && wall.splitB == kNoSolidPoint) {
            visit(a, aBase, bBase);
            visit(a, bBase, b);
        } else if (wall.splitB == kNoSolidPoint) {
            visit(b, a, wall.splitA);
            visit(b, wall.splitA, aBase);
            visit(b, aBase, bBase);
        } else if (wall.splitA == kNoSolidPoint) {
            visit(a, aBase, bBase);
            visit(a, bBase, wall.splitB);
            visit(a, wall.splitB, b);
        } else {
            visit(aBase, bBase, wall.splitB);
            visit(aBase, wall.splitB, b);
            visit(aBase, b, wall.splitA);
            visit(wall.splitA, b, a);
        }
    }
    for (std::size_t k = 0; k + 2 < tile.bottom.size(); k += 3) {
        if (k % (3 * kBlock) == 0 && stop()) return false;
        visit(tile.bottom[k], tile.bottom[k + 1], tile.bottom[k + 2]);
    }
    return true;
}

template <typename Stop, typename Visit>
void ForEachSolidFacet(const PreparedMesh& mesh, const SolidLayout& layout, const SolidTile& tile,
                       Stop stop, Visit visit) {
    if (ForEachSurfaceFacet(mesh, layout, tile, stop, visit))
        ForEachClosingFacet(tile, stop, visit);
}
