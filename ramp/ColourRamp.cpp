/*
 * Turns a list of colour stops into the colour of any height. ResolveColourRamp comes first: it
 * makes percentages into metres and sorts the stops, and RampColour and RampBands rely on both.
 * RampBands cuts the land at the stops and asks RampColour for each band's middle, and BandOf then
 * finds the band a height falls in. No state is kept between calls.
 */
#include "ColourRamp.h"

#include <algorithm>
#include <cmath>

bool SameRamp(const std::optional<ColourRamp>& a, const std::optional<ColourRamp>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // The sizes are compared before the loop, which indexes both lists with one k.
    if (!(a->noData == b->noData) || a->stops.size() != b->stops.size()) return false;
    for (std::size_t k = 0; k < a->stops.size(); ++k) {
        const RampStop& x = a->stops[k];
        const RampStop& y = b->stops[k];
        // A stop at 50 percent differs from one at 50 metres, even where both would resolve to the
        // same height.
        if (x.height != y.height || x.percent != y.percent || !(x.colour == y.colour)) return false;
    }
    return true;
}

ColourRamp DefaultColourRamp() {
    ColourRamp ramp;
    ramp.stops = {
        {0.0, true, {56, 142, 60}},     {12.0, true, {106, 170, 72}},
        {25.0, true, {168, 198, 92}},   {40.0, true, {230, 220, 130}},
        {55.0, true, {222, 180, 96}},   {70.0, true, {184, 128, 70}},
        {85.0, true, {140, 96, 70}},    {95.0, true, {200, 190, 185}},
        {100.0, true, {255, 255, 255}},
    };
    ramp.noData = Rgb{52, 110, 186};
    return ramp;
}

ColourRamp ResolveColourRamp(const ColourRamp& ramp, double lowMetres, double highMetres) {
    ColourRamp resolved = ramp;
    for (RampStop& stop : resolved.stops) {
        // On land from 100 m to 300 m, a stop at 25 percent becomes 100 + 200 * 25 / 100 = 150 m.
        // Clearing the flag afterwards makes a second resolve harmless.
        if (stop.percent) stop.height = lowMetres + (highMetres - lowMetres) * stop.height / 100.0;
        stop.percent = false;
    }
    std::stable_sort(resolved.stops.begin(), resolved.stops.end(),
                     [](const RampStop& a, const RampStop& b) { return a.height < b.height; });
    return resolved;
}

Rgb RampColour(const ColourRamp& resolved, double heightMetres) {
    const std::vector<RampStop>& stops = resolved.stops;
    // The empty test guards front() and back() below. Without a no-data colour, a sea height goes
    // on and is coloured from the stops.
    if (stops.empty() || (heightMetres < kRampLandFromMetres && resolved.noData)) {
        return resolved.noData.value_or(Rgb{});
    }
    // Negated so that a NaN height ends here with the lowest colour instead of reaching the
    // search.
    if (!(heightMetres > stops.front().height)) return stops.front().colour;
    if (heightMetres >= stops.back().height) return stops.back().colour;
    // The first stop above the height; the one before it is at or below it, and lower.
    const auto above =
        std::upper_bound(stops.begin(), stops.end(), heightMetres,
                         [](double h, const RampStop& stop) { return h < stop.height; });
    // The height now lies strictly between the first and last stops, so both neighbours exist and
    // the span is above zero. With stops at 0, 10, 10 and 20, height 10 takes the second stop at
    // 10.
    const RampStop& lo = *(above - 1);
    const RampStop& hi = *above;
    // A stop at an infinite height (a percentage far beyond the model's range) colours only
    // the heights beyond it: those between it and the next stop take the finite one's colour.
    // Stops too far apart for a double are measured in halves, which gives the same fraction.
    double part = heightMetres - lo.height;
    double span = hi.height - lo.height;
    if (std::isinf(span)) {
        part = heightMetres * 0.5 - lo.height * 0.5;
        span = hi.height * 0.5 - lo.height * 0.5;
    }
    const double f = std::isinf(lo.height) ? 1.0 : std::isinf(hi.height) ? 0.0 : part / span;
    auto mix = [f](uint8_t a, uint8_t b) {
        // The difference is taken as int, so a falling channel works too: 200 to 100 at f = 0.25
        // gives 175.
        return static_cast<uint8_t>(std::lround(a + (b - a) * f));
    };
    return {mix(lo.colour.r, hi.colour.r), mix(lo.colour.g, hi.colour.g),
            mix(lo.colour.b, hi.colour.b)};
}

std::vector<RampBand> RampBands(const ColourRamp& resolved, double lowMetres, double highMetres) {
    std::vector<double> edges{lowMetres};
    if (highMetres > lowMetres) {
        for (const RampStop& stop : resolved.stops) {
            // Comparing with the last edge keeps the edges strictly rising, so repeated stops make
            // no empty band: land 0 to 100 with stops -10, 30, 30 and 100 gives edges 0, 30, 100.
            if (stop.height > edges.back() && stop.height < highMetres)
                edges.push_back(stop.height);
        }
        edges.push_back(highMetres);
    }
    std::vector<RampBand> bands;
    if (edges.size() < 2) {
        bands.push_back(
            RampBand{lowMetres, highMetres, RampColour(resolved, 0.5 * (lowMetres + highMetres))});
        return bands;
    }
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        bands.push_back(RampBand{edges[k], edges[k + 1],
                                 RampColour(resolved, 0.5 * (edges[k] + edges[k + 1]))});
    }
    return bands;
}

std::size_t BandOf(const std::vector<RampBand>& bands, double heightMetres) {
    // A height on an edge belongs to the band above it. An empty list also gives 0, so the caller
    // must check for that before indexing.
    std::size_t band = 0;
    while (band + 1 < bands.size() && !(heightMetres < bands[band + 1].from)) ++band;
    return band;
}
