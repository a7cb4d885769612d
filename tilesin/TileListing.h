#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Fault.h"
#include "TileName.h"
#include "ZipArchive.h"

// Where the tiles of one input are: a folder's files, or a zip's members, named as tiles are
// ({z}/{x}/{y}.png or .txt, TileName.h), found by their names alone before any is read.

struct ListedTile {
    TileKey key;
    std::string name;   // a folder's tile: its whole path; a zip's: its member name
    std::size_t index;  // a zip's tile: its member's index; else 0
};

// How far a folder is looked into: files up to 4 folders below it (a download's
// dem5a_png/15/29100/12900.png), and at most as many entries in all, files and folders, as a
// zip may hold members (UnpackLimits): a tile set as large as a grid may be is about 1600
// tiles, so a folder of more is no tile set (a home folder, chosen by mistake) and is refused
// after a fraction of a second rather than walked to its end.
inline constexpr int kMaxTileFolderDepth = 4;
inline constexpr std::size_t kMaxTileFolderEntries = std::size_t{1} << 17;

// The tiles in the folder at path (UTF-8), in the order of their paths: every regular file
// (or link to one) whose path ends as a tile's, up to kMaxTileFolderDepth folders down; other
// files are passed over, links to folders not followed. Faults: a name whose numbers name no
// tile (BadContent, its path the file's: "zoom 19 ..."); more than maxEntries entries
// (TooLarge); a folder that cannot be read (CannotRead, the system's reason, its path that
// folder's); none at all (NotAnInput, "holds no elevation tiles ({z}/{x}/{y}.png or .txt)").
// A fault's path is the folder's unless it names another. Throws std::bad_alloc when memory
// for the names cannot be had.
Result<std::vector<ListedTile>> ListTileFolder(const std::string& path,
                                               std::size_t maxEntries = kMaxTileFolderEntries);

// The tiles among the members of zip, in the archive's order; folders and other members are
// passed over. Faults as a folder's, without a path, the text led by the member's name.
Result<std::vector<ListedTile>> ListTileZip(const ZipDirectory& zip);

// Whether a zip whose first member names are names (FirstMemberNames) holds tiles: its
// first file is named as a tile, or, when its first bytes hold folders only, the last of
// them is a tile column's ({z}/{x}/).
bool NamesTileZip(const std::vector<std::string>& names);
