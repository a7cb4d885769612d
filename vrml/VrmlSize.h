#pragma once

#include <cstdint>

#include "OutputOptions.h"
#include "PreparedMesh.h"

// The size of a VRML document before it is written: what a preview shows and the converter's
// --info prints, at a small part of the cost of writing it.

// The number of bytes WriteVrmlDocument writes for mesh and options. The frame is written
// into memory; the lists are counted from each number's sign and integer digits, asking the
// formatter itself only for the rare number whose rounding could carry into another digit,
// so the count is exact. Costs one pass over the vertices and one over the triangles, no
// formatting: a small part of a write. Throws std::bad_alloc when memory cannot be had.
uint64_t VrmlDocumentBytes(const PreparedMesh& mesh, const OutputOptions& options);
