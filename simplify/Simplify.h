#pragma once

#include <cstdint>
#include <vector>

#include "Fault.h"
#include "Progress.h"

// Error-bounded simplification of a height field: instead of a uniform grid, a triangulation
// of a few of the grid's own points whose surface stays within a vertical distance of every
// point of the grid.
//
// The method is greedy insertion: the area starts as two triangles over its four corners;
// the grid point farthest (vertically) from the surface above it is inserted, the
// triangulation is kept Delaunay in metres, and so on until no point is farther than the
// bound (or the triangle budget is spent). Every grid point is measured, so the bound holds
// for all of them, not only on average.
//
// Coasts are kept whatever the bound: a triangle lies on land, on sea, or within the band of
// points along the coast (a point with one of the other kind among its eight neighbours).
// No triangle with a land corner reaches over open sea (a sea point with no land among its
// neighbours), so the sea away from the coast keeps its height and a model without its sea
// has no fins over it; no triangle of three sea corners reaches over inland, or over land
// and open sea both, so an island or a spit stays where it is. Points of the band are
// inserted for it before any error is refined, where a triangle crosses the coast.

// A height field: cols x rows heights, row-major, row 0 the northern row, column 0 the
// western column. The caller owns the heights; nothing is kept after a call.
struct HeightField {
    const float* heightsKm = nullptr;  // cols * rows heights in km; the sea marker for sea
    int32_t cols = 0;                  // points per row
    int32_t rows = 0;                  // rows
    double cellSizeX = 1.0;            // metres between neighbouring columns (west to east)
    double cellSizeY = 1.0;            // metres between neighbouring rows (north to south)
};

struct SimplifyOptions {
    // The vertical bound in metres of ground: every grid point's height, times exaggeration,
    // differs from the model's surface above it by at most maxErrorMetres * exaggeration.
    // 0 asks for no bound (keep refining until the budget, or until the surface is exact).
    double maxErrorMetres = 1.0;
    // The most triangles of the triangulation (sea triangles left out count too); 0 for no
    // budget. Refining stops before an insertion could pass it; a budget below 2 gives the two
    // triangles of the corners.
    int64_t maxTriangles = 0;
    // The model's height factor, 0 or more: heights and the bound are both scaled by it, so
    // only 0 changes the result (every surface is then exact: two triangles).
    double exaggeration = 1.0;
    // Leave out triangles whose three corners are all sea, as the uniform mesh does; the
    // refinement then also makes sure that no land point lies under a left-out triangle.
    bool dropSea = false;
    // Heights at or above this (km, compared as doubles) are land; the sea marker (-0.001 km)
    // and -0.9 m are sea, -0.8 m is land.
    double landFromKm = -0.0008;
    // Told the part of the work done, 0..1, never falling, after every few milliseconds of
    // work (a million grid points measured, or a few thousand insertions), and once more with
    // 1 at the end; when it asks to stop, the call ends with a Cancelled fault and no mesh.
    // Null: nothing is told and the call never stops early. Reports never change the result.
    Progress* progress = nullptr;
    // The threads to work on: 0 for what the machine has (two when it has two cores or more),
    // 1 for this thread alone. The result is the same whatever the count.
    int threads = 0;
};

struct SimplifiedMesh {
    // The grid points kept, as grid indices (row * cols + column), ascending; only points that
    // a triangle uses.
    std::vector<uint32_t> points;
    // Three indices into points per triangle, counter-clockwise seen from above (east to the
    // right, north up).
    std::vector<uint32_t> triangles;
    // The largest vertical distance, in metres of the model (times exaggeration), between a
    // grid point under a triangle and the surface; at most maxErrorMetres * exaggeration unless
    // the budget stopped the refinement first (which may also leave a coast crossed).
    double errorMetres = 0.0;
    // True only when the budget stopped the refinement while some land point still lay under
    // a left-out sea triangle (dropSea).
    bool landLeftOut = false;
};

// What a simplification can cost, known before it starts: the most triangles it can make and
// the most memory it holds at once, in bytes beside the caller's heights, whatever the heights
// are. Memory follows the triangles: about 52 bytes a triangle at most (the output's own
// arrays are 12 bytes a triangle and 4 a point), and under half a byte a grid point.
struct SimplifyCost {
    int64_t triangles = 0;
    uint64_t bytes = 0;
};

// The cost of simplifying a field of cols x rows points with options (their budget; without
// one, as many triangles as the grid has). Fewer than 2 columns or rows cost nothing.
SimplifyCost SimplifyCostCeiling(int32_t cols, int32_t rows, const SimplifyOptions& options);

// Simplifies field to the bound or the budget of options, whichever is reached first.
// Preconditions: heightsKm holds cols * rows finite values; cellSizeX and cellSizeY are
// positive; cols * rows < 2^31. A bound that is negative or not a number counts as 0.
// Degenerate input: fewer than 2 columns or rows has no area and gives no point and no
// triangle; a flat field (or exaggeration 0) without a coast gives the two triangles of the
// corners, and with one only the triangles its coast needs; with dropSea, a field all at sea
// gives nothing. The border stays whole: every edge of the area
// is a chain of triangle edges between kept border points, straight along the area's edge.
// Fails with NotEnoughMemory, or Cancelled when options.progress asks to stop.
Result<SimplifiedMesh> SimplifyHeightField(const HeightField& field,
                                           const SimplifyOptions& options);
