#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where an elevation tile lies, told by its path: GSI serves its tiles, and every tool saves
// them, as {z}/{x}/{y}.png or {z}/{x}/{y}.txt: the zoom, then the tile's column from 180°
// west and its row from the north edge of the Web Mercator square, which at zoom z is cut
// into 2^z by 2^z tiles of 256 x 256 pixels.

// The deepest zoom read: 18, finer than any elevation tiles are made (GSI's reach 15, 5 m
// data; 1 m data would be 17). A deeper zoom only names tiles too small to be terrain.
inline constexpr int kMaxTileZoom = 18;

struct TileKey {
    int zoom = 0;
    int64_t x = 0;  // 0 .. 2^zoom - 1, west to east
    int64_t y = 0;  // 0 .. 2^zoom - 1, north to south
};

// What a path's last three parts say.
struct TileName {
    // The parts have a tile's form: digits, digits, digits and ".png" or ".txt" (either
    // case), separated by "/" or "\\".
    bool tile = false;
    TileKey key;  // when tile and refusal is empty
    // With tile: why its numbers name no tile ("zoom 19 is deeper than 18, the deepest tiles
    // are made at", "column 40000 lies outside the 32768 of zoom 15"); else empty.
    std::string refusal;
};

// Reads the tile path (UTF-8; a zip member's name or a file's path) names.
TileName ReadTileName(std::string_view path);

// "15/29100/12900", the way a tile is named in texts.
std::string TileKeyText(const TileKey& key);
