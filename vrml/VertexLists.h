#pragma once

#include <cstdint>

#include "OutputBuffer.h"
#include "PreparedMesh.h"

// The three vertex lists of the VRML document. Each writes one element per output vertex of
// the prepared mesh, in its order, each element on its own line indented by two tabs, ",\n"
// after every element but the last and "\n" after the last. Element k of every list belongs
// to output vertex k, so one coordIndex value addresses a point, its texture coordinate and its
// normal. An empty mesh writes nothing at all. Throws std::bad_alloc when the text caches'
// memory cannot be had.

// Points "\t\t%9f %9f %9f": the model frame's x, height and z in km (PreparedMesh::ModelPoint).
void WritePointList(OutputBuffer& out, const PreparedMesh& mesh);

// Texture coordinates "\t\t%8f %8f": s, then t; with hypsometric the second value is the
// height tint instead (the height normalised over the whole grid, from 0 at the lowest point
// to just under 1 at the highest).
void WriteTextureCoordinateList(OutputBuffer& out, const PreparedMesh& mesh, bool hypsometric);

// Normals "\t\t%5f %5f %5f": the model frame's unit normal (of the unexaggerated surface).
void WriteNormalList(OutputBuffer& out, const PreparedMesh& mesh);
