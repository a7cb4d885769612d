#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"

// The ramp as an image for the glb's base colour texture, laid along the height-tinted texture
// coordinate t = (height - lowKm) * scale (0 at the lowest point of the grid, sea marker
// included, just under 1 at the highest), which the glb writes as v = 1 - t: one pixel wide
// and `texels` tall, row 0 (v = 0, the image's top) the highest. Each texel takes the colour
// of the height at its centre, except the bottom one, which takes that of the lowest point
// itself, so that the sea marker (t = 0) shows the sea's colour; heights above the grid's
// highest take the ramp's top colour. Sample it with CLAMP_TO_EDGE: the lowest and highest
// points then show exactly the ramp's ends.
//
// resolved: the ramp in metres (ResolveColourRamp); lowKm and scale as the tint of the
// texture coordinates has them, scale > 0. 4096 texels make one texel about 0.15 m of a 600 m
// range, so that land a metre above the sea is well clear of the sea's texel; texels < 1 give
// an empty image.
std::vector<Rgb> RampTexels(const ColourRamp& resolved, double lowKm, double scale,
                            int32_t texels = 4096);

// The texels as an 8-bit RGB PNG one pixel wide (filtered and compressed: the 4096 texels of
// the default ramp take about 2 KB). An empty list gives an empty string. Fails with
// NotEnoughMemory ("not enough memory") when the encoder's memory cannot be had; throws
// std::bad_alloc when the string's cannot.
Result<std::string> RampPng(const std::vector<Rgb>& texels);
