// Fuzz target for colour ramp files: any bytes are read as a gdaldem color-relief file. A
// refusal names a line the text has (or line 0 for a file without a colour line); a ramp read
// is written out again and read back as the very same ramp; and on any model's height range
// every height, the ends, the sea and heights far beyond included, takes a colour between the
// ramp's own colours.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "ColourRamp.h"
#include "GridChecks.h"
#include "RampFile.h"

namespace {

// The ramp as a file again: each stop at its height in the shortest form that reads back
// exactly, then the no-data colour.
std::string Written(const ColourRamp& ramp) {
    std::string text;
    const auto colour = [&](const Rgb& c) {
        text += " " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) +
                "\n";
    };
    for (const RampStop& stop : ramp.stops) {
        char number[64];
        const std::to_chars_result r = std::to_chars(number, number + sizeof number, stop.height);
        Require(r.ec == std::errc(), "a height that cannot be written");
        text.append(number, r.ptr);
        if (stop.percent) text += "%";
        colour(stop.colour);
    }
    if (ramp.noData) {
        text += "nv";
        colour(*ramp.noData);
    }
    return text;
}

bool SameRamp(const ColourRamp& a, const ColourRamp& b) {
    if (a.stops.size() != b.stops.size() || a.noData.has_value() != b.noData.has_value()) {
        return false;
    }
    if (a.noData && !(*a.noData == *b.noData)) return false;
    for (std::size_t k = 0; k < a.stops.size(); ++k) {
        const RampStop& x = a.stops[k];
        const RampStop& y = b.stops[k];
        if (!(x.height == y.height) || x.percent != y.percent || !(x.colour == y.colour)) {
            return false;
        }
    }
    return true;
}

// Every channel of colour lies within the range of that channel over the ramp's colours.
bool WithinColours(const ColourRamp& ramp, const Rgb& colour) {
    uint8_t low[3] = {255, 255, 255};
    uint8_t high[3] = {0, 0, 0};
    const auto widen = [&](const Rgb& c) {
        const uint8_t v[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    };
    for (const RampStop& stop : ramp.stops) widen(stop.colour);
    if (ramp.noData) widen(*ramp.noData);
    const uint8_t v[3] = {colour.r, colour.g, colour.b};
    for (int k = 0; k < 3; ++k) {
        if (v[k] < low[k] || v[k] > high[k]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<ColourRamp> ramp = ParseColourRamp(text);
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (!ramp) {
        const Fault& fault = ramp.Failure();
        Require(fault.kind == FaultKind::BadRamp, "refused for another reason");
        Require(fault.details.size() == 1, "a refusal without its line");
        std::size_t line = 0;
        const std::string& number = fault.details[0];
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), line);
        Require(error == std::errc() && end == number.data() + number.size(),
                "a line that is not a number");
        Require(line <= lines, "a line the text does not have");
        Require(line == 0 ? fault.text == "no colour line (height R G B)"
                          : fault.text.rfind("line " + number + ": ", 0) == 0,
                "a refusal that does not name its line");
        return 0;
    }
    Require(!ramp->stops.empty(), "a ramp without a colour");
    Require(ramp->stops.size() <= lines, "more colours than lines");
    for (const RampStop& stop : ramp->stops)
        Require(std::isfinite(stop.height), "a height not finite");

    const Result<ColourRamp> again = ParseColourRamp(Written(ramp.Value()));
    Require(again.Ok() && SameRamp(again.Value(), ramp.Value()),
            "the ramp written out reads back otherwise");

    // Models of a mountain, of a flat coast, and of heights far beyond any.
    const double ranges[][2] = {{0.0, 3776.0}, {-0.5, -0.5}, {-1e300, 1e300}};
    for (const auto& range : ranges) {
        const ColourRamp resolved = ResolveColourRamp(ramp.Value(), range[0], range[1]);
        Require(resolved.stops.size() == ramp->stops.size(), "stops lost when resolved");
        for (std::size_t k = 0; k + 1 < resolved.stops.size(); ++k) {
            Require(!(resolved.stops[k + 1].height < resolved.stops[k].height),
                    "resolved stops out of order");
        }
        std::vector<double> probes = {kRampLandFromMetres - 1.0,
                                      kRampLandFromMetres,
                                      0.0,
                                      range[0],
                                      range[1],
                                      -1e308,
                                      1e308,
                                      std::numeric_limits<double>::quiet_NaN()};
        for (std::size_t k = 0; k < resolved.stops.size(); ++k) {
            const double h = resolved.stops[k].height;
            probes.push_back(h);
            if (k + 1 < resolved.stops.size()) {
                probes.push_back(h + (resolved.stops[k + 1].height - h) * 0.37);
            }
        }
        for (const double h : probes) {
            Require(WithinColours(ramp.Value(), RampColour(resolved, h)),
                    "a colour beyond the ramp's colours");
        }
    }
    return 0;
}
