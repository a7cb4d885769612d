#pragma once

#include <cstdint>

// How far apart the pieces of one join may lie: the rule every reader that joins files (DEM
// tiles, GeoTIFFs, elevation tiles) holds its grid to before the grid's memory is taken.
// Pieces far apart would otherwise join into a grid that is nearly all empty: two DEM tiles
// 50 meshes apart make a hundred million points of nothing.

// A joined grid may hold at most kMaxJoinSpread times the points its pieces cover...
inline constexpr int64_t kMaxJoinSpread = 4;
// ...unless it holds no more than kJoinPointsAlwaysAllowed points: a whole 2nd mesh of 5 m
// DEM tiles (2250 x 1500 points) always joins, however few of its tiles a coast leaves (GSI
// ships no tile that is all sea).
inline constexpr int64_t kJoinPointsAlwaysAllowed = int64_t{1} << 22;

// Whether a grid of gridPoints may be made for pieces that cover coveredPoints of it (both at
// least 0; counts beyond any real grid compare without overflowing).
inline bool JoinSpreadAllowed(int64_t gridPoints, int64_t coveredPoints) {
    // gridPoints <= kMaxJoinSpread * coveredPoints, without the product.
    return gridPoints <= kJoinPointsAlwaysAllowed ||
           (gridPoints - 1) / kMaxJoinSpread < coveredPoints;
}
