#pragma once

#include <cstddef>
#include <string_view>

#include "Fault.h"

// The heights an elevation tile holds: 256 x 256 of them, rows from the north, each standing
// for its pixel's centre. Two forms, told by their bytes:
//   PNG   8-bit RGB (a palette, grey and alpha as PNG allows, expanded): x = 2^16 R + 2^8 G
//         + B is 0.01 x m, or 0.01 (x - 2^24) m from 2^23 on, which itself, (128, 0, 0), has
//         no data; so has a pixel whose alpha is 0;
//   text  256 lines of 256 heights in metres separated by commas, "e" for no data.

inline constexpr int kTileSide = 256;
inline constexpr std::size_t kTilePoints = std::size_t{kTileSide} * kTileSide;

// The largest tile read: 4 MiB. A text tile is about 450 KB, a PNG tile about 100 KB.
inline constexpr std::size_t kMaxTileBytes = std::size_t{4} << 20;

// The memory the PNG decoder may take for one tile: its pixels, 256 KB, and its inflater's
// blocks, far below this.
inline constexpr std::size_t kTileCodecBytes = std::size_t{8} << 20;

// Reads the tile in bytes (at most kMaxTileBytes) into heightsKm (kTilePoints floats): each
// height in km as the grid holds it (HeightOfMetres), kDataGapKm where the tile has no data.
// A PNG is walked and its size checked before it is decoded (ReadImageStructure); it decodes
// within kTileCodecBytes. Faults (BadContent unless told), heightsKm then left part-written:
//   "not 256 x 256 pixels but W x H", "truncated PNG", "damaged PNG (what)", "PNG does not
//   decode (why)", "16-bit PNG samples, not an elevation tile's 8 bits"; NotEnoughMemory
//   when the decoder cannot have its memory;
//   text that is not a PNG: "not an elevation tile: neither a PNG nor lines of heights" when
//   its first line is no list of heights, then "holds N lines of heights, not 256", "line L
//   holds N heights, not 256", "line L, height H is not a number", "line L, height H lies
//   beyond 100 km".
Fault ReadTileHeights(std::string_view bytes, float* heightsKm);

// What an input's first bytes (head) begin, as far as they reach: a PNG, a text tile (a first
// line of numbers, "e", commas and blanks, with a comma among them), or neither.
enum class TileForm { None, Png, Text };
TileForm TileFormOf(std::string_view head);
