#pragma once

#include <cstdint>

#include "OutputBuffer.h"

// The three vertex lists of the VRML document. Each writes one element per output vertex of
// the outCols x outRows output grid (SampledGrid), in its order, each element on its own line
// indented by two tabs, ",\n" after every
// element but the last and "\n" after the last. Element k of every list belongs to output
// vertex k, so one coordIndex value addresses a point, its texture coordinate and its normal.
//
// outCols <= 0 or outRows <= 0, or a grid without vertices, writes nothing at all. Sizes
// larger than the grid repeat its last row or column (see SamplingCursor). Values are the
// vertices' floats widened to double; the grid is only read. Throws std::bad_alloc when the
// sampled grid's or the text caches' memory cannot be had.

// Points "\t\t%9f %9f %9f": x, y * exaggeration, -z (km; the model's z runs opposite to the
// grid's).
void WritePointList(OutputBuffer& out, int32_t outCols, int32_t outRows, double exaggeration);

// Texture coordinates "\t\t%8f %8f": s, then t; with hypsometric the second value is the
// height tint instead (HeightTint: the height normalised over the whole grid, from 0 at the
// lowest point to just under 1 at the highest).
void WriteTextureCoordinateList(OutputBuffer& out, int32_t outCols, int32_t outRows,
                                bool hypsometric);

// Normals "\t\t%5f %5f %5f": nx, ny, -nz, as the grid holds them (the normals of the
// unexaggerated surface).
void WriteNormalList(OutputBuffer& out, int32_t outCols, int32_t outRows);
