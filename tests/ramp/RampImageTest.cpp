#include "RampImage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "PngDecode.h"

namespace {

// The tint of a grid with sea (the marker, -0.001 km) and land up to 0.599 km, as the texture
// coordinates have it: lo -0.001, scale 1 / (hi - lo + 0.001).
constexpr double kLowKm = -0.001, kScale = 1.0 / (0.599 + 0.001 + 0.001);

// What a viewer shows at texture coordinate t: v = 1 - t, linear between texel centres,
// clamped to the edge texels.
Rgb Sample(const std::vector<Rgb>& texels, double t) {
    const double n = static_cast<double>(texels.size());
    double y = (1.0 - t) * n - 0.5;
    y = std::min(std::max(y, 0.0), n - 1.0);
    const size_t i = static_cast<size_t>(y);
    const size_t j = std::min(i + 1, texels.size() - 1);
    const double f = y - static_cast<double>(i);
    auto mix = [f](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * f + 0.5); };
    return {mix(texels[i].r, texels[j].r), mix(texels[i].g, texels[j].g),
            mix(texels[i].b, texels[j].b)};
}

double T(double heightKm) {
    return (heightKm - kLowKm) * kScale;
}

}  // namespace

TEST(RampImage, LowestAndHighestPointsShowTheRampsEnds) {
    const ColourRamp ramp = ResolveColourRamp(DefaultColourRamp(), 0.0, 599.0);
    const std::vector<Rgb> texels = RampTexels(ramp, kLowKm, kScale);
    ASSERT_EQ(texels.size(), 4096u);
    EXPECT_EQ(Sample(texels, T(-0.001)), *ramp.noData);             // the sea marker
    EXPECT_EQ(Sample(texels, T(0.599)), ramp.stops.back().colour);  // the highest point
    // Land at sea level is land-coloured, well clear of the sea's texel.
    EXPECT_EQ(Sample(texels, T(0.0)), RampColour(ramp, 0.0));
    // Any height in between shows the ramp's colour within one step of rounding.
    for (const double metres : {12.3, 100.0, 299.5, 480.0}) {
        const Rgb shown = Sample(texels, T(metres * 0.001)), want = RampColour(ramp, metres);
        EXPECT_NEAR(shown.r, want.r, 1) << metres;
        EXPECT_NEAR(shown.g, want.g, 1) << metres;
        EXPECT_NEAR(shown.b, want.b, 1) << metres;
    }
    // The image's top row is the highest (v = 0), its bottom the lowest.
    EXPECT_EQ(texels.front(), ramp.stops.back().colour);
    EXPECT_EQ(texels.back(), *ramp.noData);
}

TEST(RampImage, PngHoldsTheTexelsOnePixelWide) {
    const ColourRamp ramp = ResolveColourRamp(DefaultColourRamp(), 0.0, 599.0);
    const std::vector<Rgb> texels = RampTexels(ramp, kLowKm, kScale);
    const Result<std::string> encoded = RampPng(texels);
    ASSERT_TRUE(encoded) << encoded.Failure().text;
    const std::string& png = encoded.Value();
    EXPECT_LT(png.size(), 8000u);  // small enough to embed in every model
    int width = 0, height = 0, channels = 0;
    const std::vector<uint8_t> pixels = DecodePng(png, width, height, channels);
    ASSERT_EQ(width, 1);
    ASSERT_EQ(height, 4096);
    EXPECT_EQ(channels, 3);
    for (size_t i = 0; i < texels.size(); ++i) {
        const Rgb decoded{pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
        ASSERT_EQ(decoded, texels[i]) << i;
    }
    EXPECT_TRUE(RampPng({}).Value().empty());
    EXPECT_TRUE(RampTexels(ramp, kLowKm, kScale, 0).empty());
}
