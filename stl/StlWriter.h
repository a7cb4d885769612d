#pragma once

#include <cstdint>

#include "Fault.h"
#include "OutputBuffer.h"
#include "PreparedMesh.h"
#include "PrintOptions.h"

// Encodes the binary STL of a closed solid for printing into out: the surface of mesh (every
// triangle, sea included: a solid has no holes), four vertical walls down from its edges and
// a flat base, so that every edge joins exactly two facets of opposite direction and every
// facet faces outward with its own unit normal. Millimetres, +X east, +Y north, +Z up, the
// base's south-west corner at the origin. The longer horizontal side is print.printSize long;
// heights take the horizontal scale times the mesh's exaggeration (true proportions at 1.0),
// limited to the finite float range; the base is print.base thick below the lowest surface
// point. print's measures must lie within kMinPrintMeasure .. kMaxPrintMeasure.
//
// The 80-byte header names the program; the facet count is exact: 2 (C-1)(R-1) surface
// facets for C x R output vertices, then 3 per edge of the outline (two of wall, one of base).
//
// A listed (simplified) mesh gives its own triangles as the surface, two wall facets under
// each edge of its outline (the kept points along the area's sides) and a bottom of as few
// facets as those walls need: B - 2 for an outline of B points, two when only the corners are
// kept. A listed mesh without its four corners has no outline: no solid.
//
// Refused, having written nothing, when the mesh has no horizontal extent (fewer than two
// rows or columns, a zero or non-finite spacing, a row or column repeated by sampling, a
// listed mesh without its corners): NoExtent, "cannot make a solid: the grid has no horizontal
// extent (equal corner latitudes, or fewer than two rows or columns)". A write that fails
// (out.Failed()) ends early. Throws std::bad_alloc when working memory cannot be had.
Fault WriteStlDocument(OutputBuffer& out, const PreparedMesh& mesh, const PrintOptions& print);

// The number of facets WriteStlDocument writes for mesh: 2 (C-1)(R-1) + 3 (2 (C-1) + 2 );
// for a listed mesh of T triangles and B outline points, T + 3 B - 2; 0 for fewer than two
// output rows or columns, or a listed mesh without its corners.
int64_t StlFacetCount(const PreparedMesh& mesh);

// The outer measures of the solid WriteStlDocument writes, in millimetres, from the very
// floats it writes: width west to east, depth south to north, height from the base's bottom
// to the highest surface point. Floats, as the file holds them: a double rounded through a
// float is a round trip that GCC 12's vectorizer drops when two lie side by side.
struct StlSolidSize {
    float widthMm = 0;
    float depthMm = 0;
    float heightMm = 0;
};

// The measures of the solid WriteStlDocument would write for mesh and print, or its refusal
// (NoExtent) when it would write none.
Result<StlSolidSize> MeasureStlSolid(const PreparedMesh& mesh, const PrintOptions& print);

// The refusal of a solid without horizontal extent (NoExtent, the text above), for a plan
// that knows it before any mesh is made.
Fault StlNoExtentFault();
