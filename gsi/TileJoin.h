#pragma once

#include <string>
#include <vector>

#include "DemDocument.h"

// Joins DEM tiles into terrainGrid, each placed by the exact bounds of its mesh code: the grid
// covers the bounding box of the tiles, row 0 its north row and column 0 its west column;
// cells that no tile covers, or whose tile stores no height there, hold kNoHeightKm. Spacing,
// positions, texture coordinates and the upward normal are set as for a mesh file whose first
// corner is the grid's south-west corner and whose second is its north-east corner; the
// caller computes the surface normals. Where tiles of different meshes overlap, the later
// one's heights win. Returns an empty string on success (loaded is left to the caller).
// Refused, with the reason: no tiles, a mesh code that is not one, two different tiles of one
// mesh code and a grid far larger than its tiles (JoinRules.h), tiles of different
// resolutions (naming both kinds), tiles whose cells do not line up, a grid of more than 100
// million points, and a vertex block that cannot be had ("not enough memory"). Before a
// block is taken, terrainGrid is untouched.
std::string JoinDemTiles(const std::vector<DemTile>& tiles);
