#pragma once

#include "ColourRamp.h"

// The colour the preview draws points without data in (neither a height nor the sea: a tile
// missing from a joined area, a gap open to the grid's edge, a row of a mesh file without
// data), in the 3D view, the top view and the legend alike: a neutral grey, darker than a plain
// model's grey and the ramp's light tops, and far from its sea blue, so that no data is never
// taken for ground or for sea. The files hold those points at the sea marker all the same.
inline constexpr Rgb kWithoutDataColour{104, 104, 104};
