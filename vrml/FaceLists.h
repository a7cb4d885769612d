#pragma once

#include <cstdint>

#include "OutputBuffer.h"
#include "PreparedMesh.h"

// The triangles of the output grid for the coordIndex field, as the sampled mesh gives them
// (CellTriangle: two per cell, cell after cell). Each triangle is "\t\t%d,%d,%d,-1" on its
// own line, ",\n" between triangles, "\n" after the last.

// Every triangle of every cell. Fewer than two output rows or columns: no cell, nothing
// written (not even a line end). Reads nothing but its arguments.
void WriteAllFaces(OutputBuffer& out, int32_t outCols, int32_t outRows);

// Only the triangles that mesh keeps (Keeps: with its land mask, those with at least one land
// corner), then "\n" in every case, also when no triangle qualifies or there is no cell.
void WriteLandFaces(OutputBuffer& out, const PreparedMesh& mesh);
