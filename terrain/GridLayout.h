#pragma once

#include <cstdint>

#include "Fault.h"
#include "TerrainGrid.h"

// Where the points of a grid lie: the one rule every reader uses to turn a sheet's corners and
// its point counts into spacing, and every model uses to place a point. x falls from one
// column to the next and z rises from one row to the next (km, y up); s runs from 0 on the
// first column to 1 on the last, t from 1 on the first row to 0 on the last.

// Sets grid's cellSizeX, cellSizeY (metres), halfWidth and halfDepth (km) for its cols and
// rows from two opposite corners, latitudes and longitudes in seconds of arc (fractions
// allowed; the corners may come in either order). The longitude span is scaled by the cosine
// of lat1. Cells more than twice as long one way as the other are made square with the row
// spacing; equal latitudes give zero spacing both ways. cols and rows must be at least 1.
// Sets grid's bounds from the same corners, whichever order they come in, and scaledAtNorth
// when lat1 is the northern one: the one rule by which every reader places a grid.
void SetGridSpacing(TerrainGrid& grid, double lat1, double lon1, double lat2, double lon2);

// A new grid of cols x rows points, none with a height yet (kNoHeightKm), usable, placed over
// bounds as SetGridSpacing places it: what a reader of rasters or tiles fills. NotEnoughMemory
// when its heights cannot be had.
Result<TerrainGrid> MakePlacedGrid(int32_t cols, int32_t rows, const GeoBounds& bounds);

// x (km) of column i: halfWidth for column 0, each further column cellSizeX / 1000 km lower.
inline float ColumnX(const TerrainGrid& grid, int32_t i) {
    return static_cast<float>(grid.halfWidth - i * grid.cellSizeX * 0.001);
}

// s of column i: from 0 on the first column to 1 on the last (0 in a one-column grid).
inline float ColumnS(const TerrainGrid& grid, int32_t i) {
    const double span = grid.cols > 1 ? grid.cols - 1 : 1;
    return static_cast<float>(i / span);
}

// z (km) of row j: the last row lies at halfDepth, each earlier one cellSizeY / 1000 km lower.
inline float RowZ(const TerrainGrid& grid, int32_t j) {
    return static_cast<float>((j - grid.rows + 1) * grid.cellSizeY * 0.001 + grid.halfDepth);
}

// t of row j: 1 on row 0 and 0 on the last. A single row is both the first and the last; it
// takes the first row's 1 rather than 0/0.
inline float RowT(const TerrainGrid& grid, int32_t j) {
    return grid.rows == 1 ? 1.0f : static_cast<float>(static_cast<double>(j) / (1 - grid.rows) + 1);
}
