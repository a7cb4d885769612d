#pragma once

// Heights between the grid's unit, km in a float, and metres, the unit of every file: the one
// rule by which readers turn metres into the grid's floats, and by which a format that holds
// 32-bit floats in metres (GeoTIFF) keeps every height exactly through a write and a read.

// The farthest a height may lie from sea level, in metres, either way: the deepest sea is
// 11 km down and the highest mountain 9 km up, so any value beyond 100 km is not a terrain's
// (and ten times as much no longer fits a float once exaggerated and scaled).
inline constexpr double kMaxHeightMetres = 100'000.0;

// The grid's height for a height of metres, as read from a decimal text (a DEM document's).
inline float HeightOfMetres(double metres) {
    return static_cast<float>(metres * 0.001);
}

// The grid's height for a 32-bit float in metres: its shortest decimal form (the fewest
// digits that give that float back) read as a document's text is (HeightOfMetres). A height
// written as FloatMetresOfHeight gives it comes back as the very float it was. metres must be
// finite.
float HeightOfFloatMetres(float metres);

// The 32-bit float in metres that stands for height (km, finite) in a file: the one that
// HeightOfFloatMetres reads back as height. Every height read from decimal metres (1 cm or
// coarser, as every elevation product gives them) has one; a float that has none (about one
// in six of those no decimal gave: the gap fill's) gets the float nearest height * 1000,
// which reads back one float step from height, and exact, when given, is set false.
float FloatMetresOfHeight(float height, bool* exact = nullptr);
