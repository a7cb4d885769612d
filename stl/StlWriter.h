#pragma once

#include <cstdint>

#include "Fault.h"
#include "OutputBuffer.h"
#include "PreparedMesh.h"
#include "PrintOptions.h"
#include "Solid.h"
#include "SolidFrame.h"

// Encodes one tile of a laid-out solid (Solid.h) as a binary STL into out: its facets in the
// layout's order, each with the unit normal of its corners as written, millimetres as the frame
// places them (SolidFrame.h). The 80-byte header names the program; the facet count is the
// tile's. A write that fails (out.Failed()) ends early. Nothing is refused: the layout and the
// frame have been made.
void WriteStlTile(OutputBuffer& out, const PreparedMesh& mesh, const SolidLayout& layout,
                  const SolidFrame& frame, const SolidTile& tile);

// Encodes the binary STL of the rectangle solid of mesh for print, as it has always been
// written: the surface of mesh (every triangle, sea included), four vertical walls down from
// its edges and a flat base, so that every edge joins exactly two facets of opposite direction
// and every facet faces outward with its own unit normal (LayOutSolid unshaped, one tile).
//
// The facet count is exact: 2 (C-1)(R-1) surface facets for C x R output vertices, then 3 per
// edge of the outline (two of wall, one of base). A listed (simplified) mesh gives its own
// triangles as the surface, two wall facets under each edge of its outline (the kept points
// along the area's sides) and a bottom of B - 2 facets for an outline of B points.
//
// Refused, having written nothing, when the mesh has no horizontal extent (fewer than two
// rows or columns, a zero or non-finite spacing, a row or column repeated by sampling, a
// listed mesh without its corners): NoExtent, "cannot make a solid: the grid has no horizontal
// extent (equal corner latitudes, or fewer than two rows or columns)". A write that fails
// (out.Failed()) ends early. Throws std::bad_alloc when working memory cannot be had.
Fault WriteStlDocument(OutputBuffer& out, const PreparedMesh& mesh, const PrintOptions& print);

// The bytes of a binary STL of facets facets.
inline uint64_t StlBytes(int64_t facets) {
    return 84 + 50 * static_cast<uint64_t>(facets);
}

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
