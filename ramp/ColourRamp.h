#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Height colours: a ramp of colours at heights (as gdaldem color-relief has them), the default
// 段彩 (layer tints), and the colour of a height.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

// One colour of a ramp: at a height in metres, or, with percent, at that share (0 to 100) of
// the model's height range from its lowest to its highest land point.
struct RampStop {
    double height = 0.0;
    bool percent = false;
    Rgb colour;
};

struct ColourRamp {
    std::vector<RampStop> stops;  // in the order given; RampColour needs them resolved
    std::optional<Rgb> noData;    // the colour of the sea and of points without height ("nv")
};

// Whether a and b colour every height alike: the same stops in the same order and the same
// no-data colour (both absent: the default ramp, which the caller supplies).
bool SameRamp(const std::optional<ColourRamp>& a, const std::optional<ColourRamp>& b);

// The default layer tints: the conventional Japanese 段彩 from deep green at the lowest land
// through yellow-green, yellow and browns to white at the highest, given in percent of the
// model's land height range, with the sea in sea blue.
ColourRamp DefaultColourRamp();

// The ramp in metres for a model whose land runs from lowMetres to highMetres: percentages
// become heights, and the stops are ordered by height (stops at one height keep their order,
// giving a sharp step there).
ColourRamp ResolveColourRamp(const ColourRamp& ramp, double lowMetres, double highMetres);

// The sea marker's height and the land threshold: heights below landFromMetres are sea.
constexpr double kRampLandFromMetres = -0.8;

// The colour of a height (metres) on a resolved ramp: interpolated in a straight line between
// the two stops around it (rounded to the nearest whole value), the end colours beyond the
// ends. Sea (below kRampLandFromMetres) takes the no-data colour when the ramp has one. A ramp
// without stops gives the no-data colour, else black.
Rgb RampColour(const ColourRamp& resolved, double heightMetres);

// A band of heights that a print colours alike: heights from `from` up to `to` (metres), in
// the ramp's colour at the band's middle.
struct RampBand {
    double from = 0.0;
    double to = 0.0;
    Rgb colour;
};

// The bands of a resolved ramp over land from lowMetres to highMetres: one between each two
// neighbouring stops of different heights, within the land's range (the first from lowMetres,
// the last to highMetres; stops outside the range give no band of their own). A ramp without
// two such stops, or land without extent, gives one band: the colour of the middle height.
std::vector<RampBand> RampBands(const ColourRamp& resolved, double lowMetres, double highMetres);

// The band of a height among bands (as RampBands makes them): the last whose `from` is at or
// below it, the first for any height below them all.
std::size_t BandOf(const std::vector<RampBand>& bands, double heightMetres);
