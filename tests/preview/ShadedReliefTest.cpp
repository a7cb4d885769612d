#include "ShadedRelief.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ColourRamp.h"
#include "VrmlTestGrid.h"
#include "WithoutDataColour.h"

namespace {

Rgb Pixel(const ReliefPicture& picture, int x, int y) {
    const std::size_t k = 3 * (static_cast<std::size_t>(y) * picture.width + x);
    return {picture.rgb[k], picture.rgb[k + 1], picture.rgb[k + 2]};
}

int Brightness(const Rgb& c) {
    return c.r + c.g + c.b;
}

}  // namespace

TEST(ShadedRelief, SizeKeepsTheGroundsShape) {
    struct Case {
        int cols, rows;
        double cellX, cellY;
        int maxWidth, maxHeight, width, height;
    };
    const Case cases[] = {
        {200, 100, 50, 50, 400, 400, 400, 200},   // twice as wide as deep
        {100, 100, 50, 100, 400, 400, 200, 400},  // rows twice as far apart
        {2250, 1500, 5.04, 6.17, 600, 600, 600, 490},
        {10, 10, 0, 0, 50, 100, 50, 50},  // no spacing: the points' counts
        {3, 3, 50, 50, 0, -5, 1, 1},      // sizes below 1 count as 1
    };
    for (const Case& c : cases) {
        TerrainGrid grid = RegularGrid(c.cols, c.rows, [](int, int) { return 0.0; });
        grid.cellSizeX = c.cellX;
        grid.cellSizeY = c.cellY;
        int32_t width = 0, height = 0;
        ReliefSize(grid, c.maxWidth, c.maxHeight, width, height);
        EXPECT_EQ(width, c.width) << c.cols << "x" << c.rows;
        EXPECT_EQ(height, c.height) << c.cols << "x" << c.rows;
    }
}

TEST(ShadedRelief, NorthIsUpAndEastIsRight) {
    // Land rising towards the north-east corner; the sea fills the south-west corner.
    const TerrainGrid grid = RegularGrid(40, 30, [](int i, int j) {
        if (i < 5 && j > 25) return -0.001;
        return 0.01 * i + 0.01 * (29 - j);
    });
    const ReliefPicture picture = ShadedRelief(grid, 40, 30);
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 30);
    const ColourRamp ramp = DefaultColourRamp();
    EXPECT_EQ(Pixel(picture, 0, 29), *ramp.noData);  // south-west: the sea, unshaded
    EXPECT_EQ(Pixel(picture, 4, 26), *ramp.noData);
    EXPECT_FALSE(Pixel(picture, 5, 26) == *ramp.noData);
    // The highest ground (north-east) takes the ramp's white end, shaded or not.
    const Rgb top = Pixel(picture, 39, 0);
    EXPECT_GT(Brightness(top), Brightness(Pixel(picture, 20, 15)));
    EXPECT_GT(Brightness(top), 3 * 180);
}

TEST(ShadedRelief, SlopesFacingTheNorthWestAreLighter) {
    // A ridge running north-south (its west flank faces the light, its east flank away) and
    // one running east-west (its north flank faces the light).
    const TerrainGrid northSouth =
        RegularGrid(41, 21, [](int i, int) { return 0.5 - 0.02 * std::abs(i - 20); });
    const TerrainGrid eastWest =
        RegularGrid(21, 41, [](int, int j) { return 0.5 - 0.02 * std::abs(j - 20); });
    struct Case {
        const TerrainGrid* grid;
        int litX, litY, darkX, darkY;
    };
    const Case cases[] = {{&northSouth, 10, 10, 30, 10}, {&eastWest, 10, 10, 10, 30}};
    for (const Case& c : cases) {
        const ReliefPicture picture = ShadedRelief(*c.grid, c.grid->cols, c.grid->rows);
        // Both flanks share their heights, so their tints are the same; only the shading
        // differs.
        EXPECT_GT(Brightness(Pixel(picture, c.litX, c.litY)),
                  Brightness(Pixel(picture, c.darkX, c.darkY)) + 60)
            << c.grid->cols << "x" << c.grid->rows;
    }
}

TEST(ShadedRelief, EachPixelShowsThePointNearestItsCentre) {
    // Heights that step by column: a picture a third as wide shows columns 1, 4, 7, ...
    const TerrainGrid grid = RegularGrid(30, 3, [](int i, int) { return 0.001 * i; });
    const ReliefPicture third = ShadedRelief(grid, 10, 1);
    const ReliefPicture whole = ShadedRelief(grid, 30, 3);
    for (int x = 0; x < 10; ++x) {
        // Level ground east-west is shaded alike in both, so its tint tells the column apart.
        EXPECT_EQ(Pixel(third, x, 0), Pixel(whole, 3 * x + 1, 1)) << x;
    }
}

// The top view shows points without data in the grey of the 3D view, the sea in its blue, and
// leaves both out of the land's tints (the lowest land keeps the ramp's first colour).
TEST(ShadedRelief, PointsWithoutDataAreGreyAndTheSeaBlue) {
    // Columns 0-2 sea, 3-5 without data, then level land 50 m up.
    TerrainGrid grid = RegularGrid(12, 4, [](int i, int) { return i < 6 ? -0.001 : 0.05; });
    grid.noData.Reserve(grid.PointCount());
    for (int j = 0; j < 4; ++j)
        for (int i = 3; i < 6; ++i) grid.noData.Add(static_cast<std::size_t>(j) * 12 + i);
    const ReliefPicture picture = ShadedRelief(grid, 12, 4);
    const Rgb sea = *DefaultColourRamp().noData;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Pixel(picture, x, y), x < 3 ? sea : kWithoutDataColour) << x << "," << y;
    }
    EXPECT_EQ(Pixel(picture, 8, 1), DefaultColourRamp().stops.front().colour);
}

TEST(ShadedRelief, NothingToDrawGivesAnEmptyPicture) {
    TerrainGrid empty;
    EXPECT_TRUE(ShadedRelief(empty, 10, 10).rgb.empty());
    const TerrainGrid grid = RegularGrid(4, 4, [](int, int) { return 0.1; });
    EXPECT_TRUE(ShadedRelief(grid, 0, 10).rgb.empty());
    EXPECT_EQ(ShadedRelief(grid, 3, 2).rgb.size(), 3u * 2u * 3u);
}
