#pragma once

#include <string>
#include <system_error>

#include "OutputBuffer.h"
#include "OutputOptions.h"

// The solid's print measures, in millimetres.
struct PrintOptions {
    double printSize = 150.0;  // length of the longer horizontal side
    double base = 2.0;         // thickness of the base below the lowest surface point
};

// The smallest and largest measures the solid accepts, in millimetres.
constexpr double kMinPrintMeasure = 0.1;
constexpr double kMaxPrintMeasure = 10000.0;

enum class StlResult {
    Written,
    NoExtent,     // the sampled grid has no horizontal extent (or fewer than two rows or
                  // columns): no solid can be made, nothing is written
    CannotWrite,  // path could not be written; it is left as it was
};

// The binary STL of a closed solid for printing: the sampled surface of terrainGrid (every
// triangle, sea included: a solid has no holes), four vertical walls down from its edges and
// a flat base, so that every edge joins exactly two facets of opposite direction and every
// facet faces outward with its own unit normal. Millimetres, +X east, +Y north, +Z up, the
// base's south-west corner at the origin. The longer horizontal side is print.printSize long;
// heights take the horizontal scale times options.exaggeration (true proportions at 1.0); the
// base is print.base thick below the lowest surface point. Only outCols, outRows and
// exaggeration of options are used. print's measures must lie within kMinPrintMeasure ..
// kMaxPrintMeasure.
//
// The 80-byte header names the program; the facet count is exact: 2 (C-1)(R-1) surface
// facets for C x R output vertices, then 3 per edge of the outline (two of wall, one of base).
StlResult WriteStlDocument(OutputBuffer& out, const OutputOptions& options,
                           const PrintOptions& print);

struct StlReport {
    StlResult result = StlResult::CannotWrite;
    std::error_code error;  // with CannotWrite: why (as TryWriteVrmlFile says it)
};

// As WriteStlDocument, to path, replacing any file there only once the whole file is written.
// Returns CannotWrite, leaving path as it was, when no grid is loaded (invalid_argument), when
// memory cannot be had (not_enough_memory), when path cannot be opened, or when a write fails
// (the system's reason).
StlReport WriteStlFile(const std::string& path, const OutputOptions& options,
                       const PrintOptions& print);
