#pragma once

#include <cstdint>

#include "GridArea.h"

// How the area rectangle of the preview's top view follows the pointer. Places on the grid
// are given in cells (a grid point stands for its cell): x from 0 at the west edge of
// column 0 to cols at the east edge of the last column, y likewise from the north. An area
// always holds whole cells, at least kMinAreaPoints each way (fewer when the grid has fewer).

// A model needs two rows and two columns for its first cell.
constexpr int32_t kMinAreaPoints = 2;

// What a press of the pointer takes hold of.
enum class AreaGrip {
    None,  // outside the area: a new rectangle is drawn from there
    Move,  // inside: the area moves
    West,
    East,
    North,
    South,
    NorthWest,
    NorthEast,
    SouthWest,
    SouthEast,
};

// The grip at place (x, y) of area: an edge or a corner when the place is within tolerance
// (cells, each way) of it, else Move inside the area and None outside.
AreaGrip GripAt(const GridArea& area, double x, double y, double toleranceX, double toleranceY);

// The cell under place (x, y), each index limited to the grid (0..cols-1, 0..rows-1).
void CellAt(double x, double y, int32_t cols, int32_t rows, int32_t& col, int32_t& row);

// The area of the cells between cells (col0, row0) and (col1, row1), both taken, in any
// order, grown to the least size (towards the east and south, else the west and north) and
// limited to a grid of cols x rows.
GridArea SpanArea(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t cols,
                  int32_t rows);

// start after its grip was dragged by dCols columns and dRows rows on a grid of cols x rows:
// Move shifts the whole area, kept within the grid at its size; an edge or a corner moves
// only its own edges, never past the opposite edge less the least size nor off the grid.
// None leaves start as it is.
GridArea DragArea(const GridArea& start, AreaGrip grip, int32_t dCols, int32_t dRows, int32_t cols,
                  int32_t rows);

// Whether area is the whole of a grid of cols x rows.
bool IsWholeGrid(const GridArea& area, int32_t cols, int32_t rows);
