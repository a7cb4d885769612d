#pragma once

#include <cstdint>

// The measures of a solid for printing (STL), in millimetres, and their limits.
struct PrintOptions {
    double printSize = 150.0;  // length of the longer horizontal side of the whole model
    double base = 2.0;         // thickness of the base below the lowest surface point
    // The solid cut into tiles that fit together: columns west to east, rows north to south
    // (1 x 1: one solid). Each tile is a closed solid on the same base plane.
    int32_t tileCols = 1;
    int32_t tileRows = 1;
    // The clearance between neighbouring tiles: each tile ends half of it short of every cut
    // (0: the cut faces of neighbours meet exactly).
    double tileGap = 0.0;
    // When above 0, the longer horizontal side of one tile's share of the model, which then
    // sets the scale instead of printSize.
    double tileSize = 0.0;

    bool Tiled() const { return tileCols > 1 || tileRows > 1; }
    bool operator==(const PrintOptions& o) const {
        return printSize == o.printSize && base == o.base && tileCols == o.tileCols &&
               tileRows == o.tileRows && tileGap == o.tileGap && tileSize == o.tileSize;
    }
    bool operator!=(const PrintOptions& o) const { return !(*this == o); }
};

// The smallest and largest measures the solid accepts, in millimetres.
constexpr double kMinPrintMeasure = 0.1;
constexpr double kMaxPrintMeasure = 10000.0;

// The most tiles along either side, and the widest clearance between two, millimetres.
constexpr int32_t kMaxTilesAcross = 100;
constexpr double kMaxTileGap = 100.0;
