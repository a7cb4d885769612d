#pragma once

#include <cstdint>
#include <vector>

#include "DemDocument.h"
#include "Fault.h"
#include "JoinSpread.h"

// What tiles may be joined into one grid, beyond lining up: the grid that covers them stays
// near the points they hold, judged from the layout before the grid's memory is taken. (That
// each mesh holds one tile is judged as the tiles are placed, TileJoin::Place.)

// Where a tile lies in the joined grid: the grid row and column of its first point, and how
// many of the grid's columns and rows its mesh covers (0: its own cols and rows, a tile at the
// grid's spacing; a coarser tile covers more of the grid's points than it holds).
struct TilePlace {
    const DemTile* tile;
    int64_t row;
    int64_t col;
    int64_t cols = 0;
    int64_t rows = 0;
};

// The covering grid of a join may hold at most kMaxJoinSpread times the points the tiles in it
// cover (each place counted once, and a mesh inside another's, a 3rd mesh of DEM5A under a 2nd
// mesh of DEM10B, not at all), unless it holds no more than kJoinPointsAlwaysAllowed points. Tiles
// far apart would otherwise join into a grid that is nearly all empty: two tiles 50 meshes apart
// make a hundred million points of nothing. Fault (TooLarge) naming the two tiles farthest apart
// (in rows plus columns between their centres), the grid and the points, and how to go on: choose a
// part with --area, or convert the tiles apart.
Fault CheckJoinSpread(const std::vector<TilePlace>& places, int64_t gridCols, int64_t gridRows);
// (kMaxJoinSpread and kJoinPointsAlwaysAllowed: JoinSpread.h, the rule of every join.)
