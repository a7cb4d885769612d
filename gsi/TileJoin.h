#pragma once

#include <string>
#include <vector>

#include "DemDocument.h"
#include "Fault.h"
#include "TerrainGrid.h"

// Joins DEM tiles into a new grid, each placed by the exact bounds of its mesh code: the grid
// covers the bounding box of the tiles, row 0 its north row and column 0 its west column;
// cells that no tile covers, or whose tile stores no height there, hold kNoHeightKm. The
// spacing is that of a mesh file whose first corner is the grid's south-west corner and whose
// second is its north-east corner. Where tiles overlap, the later one's heights win. Last, the
// points the tiles hold without data are filled as FillHeightGaps does, across tile edges (a
// cell without a tile is never filled, and gaps beside one stay as gaps beside the sea do),
// or with keepGaps all left at kNoHeightKm: the grid holds no marker. Returns the usable grid
// (its sourcePath left to the caller), or why not: no tiles, a mesh code that is not one, two
// different tiles of one mesh code and a grid far larger than its tiles (JoinRules.h), tiles
// of different resolutions (MixedResolutions, naming both), tiles whose cells do not line up,
// a grid of more than 100 million points (TooLarge), a block that cannot be had
// (NotEnoughMemory). A lack of memory for the fill's scratch (a few bytes a point of the
// largest gap) throws std::bad_alloc.
Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps = false);
