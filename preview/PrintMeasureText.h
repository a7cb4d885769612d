#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "NumberField.h"

// The texts of the preview's STL fields (print size and base, millimetres; the tiles and the
// clearance between them).

// The measure a field's text gives (ReadFieldNumber, "mm" allowed after it): limited to
// kMinPrintMeasure..kMaxPrintMeasure as tarnquil-convert's --print-size and --base are; a
// blank text is refused as any other that is not a number.
FieldReading ReadPrintMeasure(std::string_view text);

// The shortest text that reads back as value: "150", "2", "0.5", "12.25".
std::string FormatPrintMeasure(double value);

// The tiles a field's text gives, columns and rows: two whole numbers with "x", "X", "×" or
// "ｘ" between (full-width digits read as ASCII, blanks ignored), each limited to
// 1..kMaxTilesAcross, as tarnquil-convert's --tiles takes them; a text without both keeps
// previous.
std::pair<int32_t, int32_t> ReadTiles(std::string_view text, std::pair<int32_t, int32_t> previous);

// "2 × 3" for 2 columns and 3 rows.
std::string FormatTiles(int32_t cols, int32_t rows);

// The clearance a field's text gives, millimetres (ReadFieldNumber, "mm" allowed after it):
// limited to 0..kMaxTileGap, as --tile-gap takes it; a blank text is refused.
FieldReading ReadTileGap(std::string_view text);
