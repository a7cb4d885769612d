#pragma once

#include "TerrainGrid.h"

// The height-tinted texture coordinate: a vertex's height normalised over the whole grid, from
// 0 at its lowest point to just under 1 at its highest, (y - lo) / (hi - lo + 0.001). Every
// grid vertex takes part in lo and hi, not only the sampled ones, sea and empty rows included.
struct HeightTint {
    double lo = 0.0;
    double scale = 1000.0;  // 1 / (hi - lo + 0.001)

    // The tint of height y (km, unexaggerated).
    double At(float y) const { return (static_cast<double>(y) - lo) * scale; }
};

// The tint of terrainGrid, from one pass over its cols x rows vertices. A grid without
// vertices gives lo 0 and scale 1000.
HeightTint GridHeightTint();
