/*
 * Runs HelpWindowRect over a table of owner rectangles and wanted sizes within one fixed work
 * area. Each result must equal its expected rectangle and also lie inside the area.
 */
#include "HelpPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    ScreenRect owner;
    int width, height;
    ScreenRect expected;
};

// A 1280 x 1000 work area below a 24-pixel panel; the viewer asks for 700 x 500 and accepts
// no less than 400 pixels of width beside the dialog.
constexpr ScreenRect kArea{0, 24, 1280, 1000};
constexpr int kMinWidth = 400;

TEST(HelpPlacement, BesideTheOwnerWithinTheArea) {
    // The gap to the owner is 8 pixels: 100 + 340 + 8 = 448 on the right, 900 - 8 - 700 = 192 on
    // the left. When neither side holds the full width, a side with at least kMinWidth is used: an
    // owner at 470 leaves 462 on both, and the right wins. With 272 and 192 left, the window
    // overlaps at 1280 - 700 = 580.
    const PlacementCase cases[] = {
        {"room on the right", {100, 200, 340, 200}, 700, 500, {448, 200, 700, 500}},
        {"right full, left has room", {900, 200, 340, 200}, 700, 500, {192, 200, 700, 500}},
        {"exactly fits on the right", {100, 200, 472, 200}, 700, 500, {580, 200, 700, 500}},
        {"neither side: narrowed on the right",
         {470, 300, 340, 200},
         700,
         500,
         {818, 300, 462, 500}},
        {"neither side: narrowed on the left", {600, 300, 340, 200}, 700, 500, {0, 300, 592, 500}},
        {"no room anywhere: overlaps, against the right edge",
         {200, 300, 800, 200},
         700,
         500,
         {580, 300, 700, 500}},
        {"low owner: lifted to stay on screen",
         {100, 900, 340, 100},
         700,
         500,
         {448, 524, 700, 500}},
        {"owner above the area: kept below its top",
         {100, -50, 340, 100},
         700,
         500,
         {448, 24, 700, 500}},
        {"larger than the area: no higher than it, as wide as the room beside",
         {0, 24, 10, 10},
         3000,
         3000,
         {18, 24, 1262, 1000}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect r = HelpWindowRect(c.owner, c.width, c.height, kArea, kMinWidth);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        // Never outside the area.
        EXPECT_GE(r.x, kArea.x);
        EXPECT_LE(r.x + r.width, kArea.x + kArea.width);
        EXPECT_GE(r.y, kArea.y);
        // The area starts at y 24, so its bottom edge is 1024; a 500-pixel window can start no
        // lower than 524.
        EXPECT_LE(r.y + r.height, kArea.y + kArea.height);
    }
}

}  // namespace
