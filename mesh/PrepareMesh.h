#pragma once

#include <cstdint>
#include <vector>

#include "OutputOptions.h"
#include "PreparedMesh.h"
#include "TerrainGrid.h"

// Making the prepared mesh from a grid: the only part of the model path that reads the grid.

// Samples grid for options' output size and prepares the mesh of options (the factor, the
// sea rule, the tint when hypsometric is set, the vertices without data). An output size <= 0 in
// either direction, or a grid without heights, gives an empty mesh. Sizes larger than the grid
// repeat its last row or column. Throws std::bad_alloc when the mesh's memory cannot be had.
PreparedMesh PrepareMesh(const TerrainGrid& grid, const OutputOptions& options);

// The record of the grid point of the given row and column (both within the grid, its block held):
// position and texture coordinates by the grid's layout (GridLayout.h), its height, and the unit
// normal of the cell whose first corner it is: the cross product of the edges to the next point of
// the row and to the same point of the next row, computed in double from the positions as floats
// and stored as float. Points of the last row or column, points of a row without data, and
// cells whose normal has zero length (zero spacing) face straight up (0, 1, 0).
GridVertex GridPoint(const TerrainGrid& grid, int32_t row, int32_t column);

// The tint of grid, from one pass over its heights. A grid without heights gives lo 0 and
// scale 1000.
HeightTint GridHeightTint(const TerrainGrid& grid);

// The bits of PreparedMesh::noData for mesh's vertices, from the grid it was made of: a vertex
// is set when its grid point has no data (TerrainGrid::WithoutData). The vertices are found by
// mesh's output grid (gridRows, gridCols, outCols) and, for a listed mesh, by its points.
// Empty when none of them is such a point, or the grid has none.
std::vector<uint64_t> VerticesWithoutData(const TerrainGrid& grid, const PreparedMesh& mesh);
