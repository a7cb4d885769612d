#pragma once

#include <cstdint>
#include <string>

// Whether a surface has a horizontal extent both ways, the one rule every format that needs
// one (the glb's surface, the STL solid) asks: at least two columns and two rows of points,
// spaced by a positive, finite distance each way. A grid whose header corners have equal
// latitudes is spaced 0 m both ways (its cells squared to the rows' spacing of 0).

// Whether cols x rows points, cellSizeX and cellSizeY metres apart, have an extent both ways.
bool HasExtent(int32_t cols, int32_t rows, double cellSizeX, double cellSizeY);

// Why they have none, in words that follow "no horizontal extent: ": "one row of points has no
// area", "one column of points has no area", "a single point has no area", "the grid's corners
// have equal latitudes"; empty when they have one (HasExtent).
std::string NoExtentReason(int32_t cols, int32_t rows, double cellSizeX, double cellSizeY);
