#include "HeightMetres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Every height read from decimal metres — every centimetre from 500 m below the sea to 4000 m
// (GSI's DEMs), every tenth of a metre to 9000 m (the mesh files, whose reader takes tenths in
// its own way) — crosses a Float32 in metres and comes back as the very float: the rule a
// GeoTIFF written and read again keeps the grid by. Those a float in metres cannot give back
// are told, and come back within a float step.
TEST(HeightMetres, DecimalHeightsCrossFloatMetresExactly) {
    int64_t inexact = 0;
    for (int64_t cm = -50000; cm <= 400000; ++cm) {
        const float height = HeightOfMetres(cm / 100.0);
        bool exact = false;
        const float metres = FloatMetresOfHeight(height, &exact);
        inexact += !exact;
        ASSERT_EQ(HeightOfFloatMetres(metres), height) << cm << " cm";
    }
    for (int64_t tenths = -5000; tenths <= 90000; ++tenths) {
        const float height = static_cast<float>(tenths * 0.0001);
        ASSERT_EQ(HeightOfFloatMetres(FloatMetresOfHeight(height)), height) << tenths;
    }
    EXPECT_EQ(inexact, 0);
    // Floats no decimal gave (the gap fill's): most come back, the rest are told, one step off.
    int64_t told = 0, count = 0;
    float height = 0.1f;
    for (int k = 0; k < 20000; ++k, height = std::nextafter(height, 1.0f), ++count) {
        bool exact = true;
        const float back = HeightOfFloatMetres(FloatMetresOfHeight(height, &exact));
        if (exact) {
            ASSERT_EQ(back, height);
        } else {
            ++told;
            ASSERT_LE(std::fabs(back - height), 2 * (std::nextafter(height, 1.0f) - height));
        }
    }
    EXPECT_GT(told, count / 100);
    EXPECT_LT(told, count / 3);
}

// A float in metres reads as its shortest decimal does, not as its binary value: 1234.56 m is the
// height of the text "1234.56", and a float with no short decimal reads as its shortest form.
TEST(HeightMetres, FloatMetresReadAsTheirShortestDecimal) {
    EXPECT_EQ(HeightOfFloatMetres(1234.56f), HeightOfMetres(1234.56));
    EXPECT_EQ(HeightOfFloatMetres(-0.01f), HeightOfMetres(-0.01));
    EXPECT_EQ(HeightOfFloatMetres(3776.0f), HeightOfMetres(3776.0));
    EXPECT_EQ(HeightOfFloatMetres(0.0001234f), HeightOfMetres(0.0001234));
    EXPECT_EQ(HeightOfFloatMetres(1.0f / 3.0f), HeightOfMetres(0.33333334));
}

}  // namespace
