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

// What a tiles field's text says: two whole numbers, columns and rows, with "x", "X", "×" or
// "ｘ" between (NumberFieldText's forms, blanks ignored), as tarnquil-convert's --tiles takes
// them. Anything else ("5", "2.5x2", "2x2x2") is refused rather than read in part.
struct TilesReading {
    bool read = false;     // two whole numbers were given
    bool limited = false;  // one of them lay beyond 1..kMaxTilesAcross: the nearer is taken
    int32_t cols = 1;
    int32_t rows = 1;
};
TilesReading ReadTiles(std::string_view text);

// "2 × 3" for 2 columns and 3 rows.
std::string FormatTiles(int32_t cols, int32_t rows);

// The clearance a field's text gives, millimetres (ReadFieldNumber, "mm" allowed after it):
// limited to 0..kMaxTileGap, as --tile-gap takes it; a blank text is refused.
FieldReading ReadTileGap(std::string_view text);
