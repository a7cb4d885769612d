#include "ColourRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ColourRamp ThreeStops() {
    ColourRamp ramp;
    // Given out of order: resolving sorts them.
    ramp.stops = {
        {100.0, false, {200, 100, 0}}, {0.0, false, {0, 0, 0}}, {50.0, true, {100, 50, 250}}};
    ramp.noData = Rgb{1, 2, 3};
    return ramp;
}

}  // namespace

TEST(ColourRamp, ColoursBetweenAndBeyondTheStops) {
    // Over a model from 0 to 100 m, 50 % is 50 m.
    const ColourRamp ramp = ResolveColourRamp(ThreeStops(), 0.0, 100.0);
    const struct {
        double metres;
        Rgb expected;
    } cases[] = {
        {0.0, {0, 0, 0}},       {25.0, {50, 25, 125}},  {50.0, {100, 50, 250}},
        {75.0, {150, 75, 125}}, {100.0, {200, 100, 0}}, {150.0, {200, 100, 0}},
        {-0.5, {0, 0, 0}},     // land below the first stop: its colour
        {-1.0, {1, 2, 3}},     // the sea marker: the no-data colour
        {12.5, {25, 13, 63}},  // rounded to the nearest value (12.5, 6.25, 62.5)
    };
    for (const auto& c : cases) {
        const Rgb colour = RampColour(ramp, c.metres);
        EXPECT_EQ(colour.r, c.expected.r) << c.metres;
        EXPECT_EQ(colour.g, c.expected.g) << c.metres;
        EXPECT_EQ(colour.b, c.expected.b) << c.metres;
    }
}

TEST(ColourRamp, PercentagesFollowTheModelsRangeAndEqualHeightsStep) {
    ColourRamp ramp;
    ramp.stops = {{0.0, true, {0, 0, 0}},
                  {50.0, true, {10, 10, 10}},
                  {50.0, true, {200, 200, 200}},
                  {100.0, true, {255, 255, 255}}};
    const ColourRamp resolved = ResolveColourRamp(ramp, 200.0, 600.0);
    ASSERT_EQ(resolved.stops.size(), 4u);
    EXPECT_DOUBLE_EQ(resolved.stops[1].height, 400.0);
    EXPECT_FALSE(resolved.stops[1].percent);
    // Below the step the first of the two stops, from it on the second.
    EXPECT_EQ(RampColour(resolved, 399.999).r, 10);
    EXPECT_EQ(RampColour(resolved, 400.0).r, 200);
    EXPECT_EQ(RampColour(resolved, 200.0).r, 0);
    // Without a no-data colour, the sea takes the colour of its height.
    EXPECT_EQ(RampColour(resolved, -1.0), (Rgb{0, 0, 0}));
}

TEST(ColourRamp, DefaultRunsFromGreenThroughBrownToWhiteWithABlueSea) {
    const ColourRamp ramp = ResolveColourRamp(DefaultColourRamp(), 120.0, 608.0);
    const Rgb lowest = RampColour(ramp, 120.0), highest = RampColour(ramp, 608.0);
    const Rgb middle = RampColour(ramp, 120.0 + 0.7 * 488.0), sea = RampColour(ramp, -1.0);
    EXPECT_GT(lowest.g, lowest.r);  // green
    EXPECT_GT(lowest.g, lowest.b);
    EXPECT_EQ(highest, (Rgb{255, 255, 255}));  // white
    EXPECT_GT(middle.r, middle.g);             // brown
    EXPECT_GT(middle.g, middle.b);
    EXPECT_GT(sea.b, sea.r);  // blue
    EXPECT_GT(sea.b, sea.g);
    // Every stop is in percent, so the same ramp spreads over any range.
    const ColourRamp low = ResolveColourRamp(DefaultColourRamp(), 0.0, 10.0);
    EXPECT_EQ(RampColour(low, 7.0), middle);
}

TEST(ColourRamp, EmptyRampAndNotANumberStayDefined) {
    ColourRamp ramp;
    EXPECT_EQ(RampColour(ramp, 10.0), (Rgb{0, 0, 0}));
    ramp.noData = Rgb{9, 9, 9};
    EXPECT_EQ(RampColour(ramp, 10.0), (Rgb{9, 9, 9}));
    const ColourRamp resolved = ResolveColourRamp(ThreeStops(), 0.0, 100.0);
    EXPECT_EQ(RampColour(resolved, std::nan("")), (Rgb{0, 0, 0}));
}

// Stops far beyond any height: a percentage that resolves to an infinite height, and stops in
// metres whose distance apart passes the largest double. Every height between takes a colour
// between the colours around it, never the black of a fraction that is not a number.
TEST(ColourRamp, StopsBeyondTheDoubleRangeStillMix) {
    ColourRamp ramp;
    ramp.stops = {
        {-1e308, true, {7, 8, 9}}, {0.0, false, {200, 200, 200}}, {1e308, true, {10, 20, 30}}};
    const ColourRamp resolved = ResolveColourRamp(ramp, 0.0, 3776.0);
    ASSERT_TRUE(std::isinf(resolved.stops.front().height));
    EXPECT_EQ(RampColour(resolved, -5.0), (Rgb{200, 200, 200}));
    EXPECT_EQ(RampColour(resolved, -1e300), (Rgb{200, 200, 200}));
    EXPECT_EQ(RampColour(resolved, 1e300), (Rgb{200, 200, 200}));
    EXPECT_EQ(RampColour(resolved, std::numeric_limits<double>::infinity()), (Rgb{10, 20, 30}));

    ColourRamp metres;
    metres.stops = {{-1e308, false, {0, 0, 0}}, {1e308, false, {200, 100, 50}}};
    const ColourRamp wide = ResolveColourRamp(metres, 0.0, 1.0);
    EXPECT_EQ(RampColour(wide, 0.0), (Rgb{100, 50, 25}));
    EXPECT_EQ(RampColour(wide, 5e307), (Rgb{150, 75, 38}));  // three quarters of the way
}

// A print's bands: one between each two stops within the land's range, coloured at its middle;
// stops outside the range and stops at one height give no band of their own.
TEST(ColourRamp, BandsLieBetweenTheStopsWithinTheLand) {
    ColourRamp ramp;
    ramp.stops = {{-50.0, false, {0, 0, 0}},
                  {100.0, false, {100, 0, 0}},
                  {100.0, false, {0, 100, 0}},
                  {300.0, false, {0, 0, 200}},
                  {900.0, false, {255, 255, 255}}};
    const std::vector<RampBand> bands = RampBands(ramp, 20.0, 500.0);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].from, 20.0);
    EXPECT_EQ(bands[0].to, 100.0);
    EXPECT_EQ(bands[1].from, 100.0);
    EXPECT_EQ(bands[1].to, 300.0);
    EXPECT_EQ(bands[2].from, 300.0);
    EXPECT_EQ(bands[2].to, 500.0);
    EXPECT_EQ(bands[0].colour, RampColour(ramp, 60.0));
    EXPECT_EQ(bands[1].colour, (Rgb{0, 50, 100}));  // the middle of the sharp step's far side
    EXPECT_EQ(bands[2].colour, RampColour(ramp, 400.0));
    const struct {
        double height;
        std::size_t band;
    } heights[] = {{-5.0, 0}, {20.0, 0}, {99.9, 0}, {100.0, 1}, {299.0, 1}, {300.0, 2}, {9e9, 2}};
    for (const auto& h : heights) EXPECT_EQ(BandOf(bands, h.height), h.band) << h.height;
    // The default ramp over a range: its eight layers.
    EXPECT_EQ(RampBands(ResolveColourRamp(DefaultColourRamp(), 0.0, 1000.0), 0.0, 1000.0).size(),
              8u);
    // Flat land, or a ramp without stops inside: one band.
    EXPECT_EQ(RampBands(ramp, 40.0, 40.0).size(), 1u);
    EXPECT_EQ(RampBands(ramp, 110.0, 290.0).size(), 1u);
}
