#pragma once

#include <memory>
#include <string_view>

#include "FamilyLoad.h"

// The elevation tile family: GSI's tiles ({z}/{x}/{y}.png and .txt) in a folder, in a zip of
// one, or given one by one, any number of inputs joined as one set of one zoom (TileMosaic.h).

// "elevation tile folder" for a folder; "elevation tile zip archive" for a zip whose first
// members are named as tiles (NamesTileZip); "elevation tile" for a PNG or a text tile
// (TileFormOf); else empty.
std::string_view IdentifyTiles(const InputHead& head);

// A load of tiles in two passes: pass one (Take) lists each input's tiles by their names (a
// folder's files, a zip's members: an archive is read whole to list it, and held for pass two
// only when it is a pipe's; a tile file is named by its path, a pipe's bytes held); pass two
// (Finish) plans the set, makes its grid and reads each tile into it, one at a time, each
// input as it comes. Faults: the listing's (TileListing.h), a tile file not named as a tile
// (NotAnInput), the reading of a tile (TileHeights.h) or its file, a tile larger than
// kMaxTileBytes (TooLarge), the archive's (ZipArchive.h), the set's (TileMosaic.h): each
// naming the input, and within it the tile. Points without data are filled, or with
// options.keepGaps kept, as FillHeightGaps says.
std::unique_ptr<FamilyLoad> StartTileLoad(const LoadOptions& options);

// The part of a tile load's progress that pass one takes: the listings, and the archives read.
inline constexpr double kTileSurveyShare = 0.1;
