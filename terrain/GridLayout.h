#pragma once

#include <cstdint>

// Where the points of terrainGrid lie: the one rule every reader uses to turn a sheet's corners
// and its point counts into spacing, positions and texture coordinates.

// Sets terrainGrid's cellSizeX, cellSizeY (metres), halfWidth and halfDepth (km) for its
// current cols and rows from two opposite corners, latitudes and longitudes in seconds of arc
// (fractions allowed; the corners may come in either order). The longitude span is scaled by
// the cosine of lat1. Cells more than twice as long one way as the other are made square with
// the row spacing; equal latitudes give zero spacing both ways. cols and rows must be at least 1.
void SetGridSpacing(double lat1, double lon1, double lat2, double lon2);

// x (km) and s of one column: the same in every row.
struct ColumnPlace {
    float x;
    float s;
};

// Fills places[0 .. cols - 1] for terrainGrid's cols and spacing: column 0 at x = halfWidth,
// each further column cellSizeX / 1000 km lower; s from 0 on the first column to 1 on the last
// (0 in a one-column grid).
void PlaceColumns(ColumnPlace* places);

// Sets x, z, s, t and the upward normal (0, 1, 0) of every vertex of row j of terrainGrid's
// block from places (as PlaceColumns gives them); y is left as it is. The last row lies at
// z = halfDepth, each earlier one cellSizeY / 1000 km lower; t is 1 on row 0 and 0 on the
// last (1 in a one-row grid). The caller has checked that the block exists and j < rows.
void PlaceRow(int32_t j, const ColumnPlace* places);
