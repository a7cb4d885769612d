#pragma once

#include <cstdint>
#include <string_view>

#include "MeshCode.h"

// How many points a DEM tile may have. GSI's DEM types each have one spacing in seconds of
// arc, the same along and across the rows, which divides the extent of every mesh: 1 m types
// 0.04" (a 3rd mesh of 30" x 45" is 1125 x 750 points), 5 m types 0.2" (a 3rd mesh is 225 x
// 150) and 10 m types 0.4" (a 2nd mesh of 5' x 7'30" is 1125 x 750). A document claiming a
// larger grid claims points its mesh cannot hold; reading it anyway would let a few hundred
// bytes ask for gigabytes.

struct TileSizeLimit {
    int64_t cols = 0;          // the most points a row may have
    int64_t rows = 0;          // the most rows
    std::string_view spacing;  // the type's spacing as shown, e.g. "0.2\"", empty if unknown
};

// The largest grid a DEM of type (as written, e.g. "5mメッシュ（標高）"; blanks around it are
// ignored) may have over mesh: the mesh's extent divided by the type's spacing, rounded up.
// The type is known by the resolution its text starts with: "1m", "5m" or "10m". Any other
// type, or none, may have at most 1125 x 750 points, the largest grid any GSI tile has.
TileSizeLimit LargestTileGrid(std::string_view type, const MeshBounds& mesh);

// The spacing of a DEM of type (as LargestTileGrid reads it) in units of 0.04", the finest:
// 1 for the 1 m types, 5 for the 5 m types, 10 for the 10 m types; 0 for any other type.
int64_t TypeSpacingUnits(std::string_view type);

// The largest grid a DEM of an unknown type may have.
inline constexpr int64_t kUnknownTypeCols = 1125;
inline constexpr int64_t kUnknownTypeRows = 750;
