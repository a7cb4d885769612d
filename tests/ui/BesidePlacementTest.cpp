#include "BesidePlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    ScreenRect owner;
    int width, height;
    ScreenRect expected;
    int ownerX;  // where owner stands afterwards
};

// A 1280 x 1000 work area below a 24-pixel panel; the window asks for 700 x 500 and is of use
// no narrower than 560 pixels.
constexpr ScreenRect kArea{0, 24, 1280, 1000};
constexpr int kMinWidth = 560;

bool Meet(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(BesidePlacement, BesideTheOwnerWithinTheArea) {
    const PlacementCase cases[] = {
        {"room on the right", {100, 200, 340, 200}, 700, 500, {448, 200, 700, 500}, 100},
        {"right full, left has room", {900, 200, 340, 200}, 700, 500, {192, 200, 700, 500}, 900},
        {"exactly fits on the right", {100, 200, 472, 200}, 700, 500, {580, 200, 700, 500}, 100},
        {"exactly fits on the left", {708, 200, 340, 200}, 700, 500, {0, 200, 700, 500}, 708},
        {"neither side, right room enough to read: narrowed there",
         {300, 300, 340, 200},
         700,
         500,
         {648, 300, 632, 500},
         300},
        {"neither side, left room enough to read: narrowed there",
         {640, 300, 340, 200},
         700,
         500,
         {0, 300, 632, 500},
         640},
        // A dialog centred on a 1280-pixel screen: the help would be 460 pixels, too narrow to
        // read; the dialog moves left just enough for the whole width on its right.
        {"centred owner steps left", {470, 300, 340, 200}, 700, 500, {580, 300, 700, 500}, 232},
        {"owner nearer the right steps right",
         {500, 300, 340, 200},
         700,
         500,
         {0, 300, 700, 500},
         708},
        {"owner steps aside, window as wide as the area leaves",
         {470, 300, 600, 200},
         700,
         500,
         {0, 300, 672, 500},
         680},
        {"no room anywhere: overlaps, against the right edge",
         {200, 300, 800, 200},
         700,
         500,
         {580, 300, 700, 500},
         200},
        {"low owner: lifted to stay on screen",
         {100, 900, 340, 100},
         700,
         500,
         {448, 524, 700, 500},
         100},
        {"owner above the area: kept below its top",
         {100, -50, 340, 100},
         700,
         500,
         {448, 24, 700, 500},
         100},
        {"larger than the area: no higher than it, as wide as the room beside",
         {0, 24, 10, 10},
         3000,
         3000,
         {18, 24, 1262, 1000},
         0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BesidePlacement place = PlaceBeside(c.owner, c.width, c.height, kArea, kMinWidth);
        const ScreenRect& r = place.window;
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(place.owner.x, c.ownerX);
        // Owner only ever moves sideways.
        EXPECT_EQ(place.owner.y, c.owner.y);
        EXPECT_EQ(place.owner.width, c.owner.width);
        EXPECT_EQ(place.owner.height, c.owner.height);
        // The window never outside the area, and a moved owner within it.
        EXPECT_GE(r.x, kArea.x);
        EXPECT_LE(r.x + r.width, kArea.x + kArea.width);
        EXPECT_GE(r.y, kArea.y);
        EXPECT_LE(r.y + r.height, kArea.y + kArea.height);
        if (place.owner.x != c.owner.x) {
            EXPECT_GE(place.owner.x, kArea.x);
            EXPECT_LE(place.owner.x + place.owner.width, kArea.x + kArea.width);
        }
        // Beside, not over, whenever the area holds both at a readable width.
        if (kArea.width - c.owner.width - 8 >= kMinWidth) {
            EXPECT_FALSE(Meet(r, place.owner));
            EXPECT_GE(r.width, kMinWidth);
        }
    }
}

}  // namespace

namespace {

TEST(BesidePlacement, WideFirstWhereTheScreenHasTheRoomForIt) {
    // The preview's measures: 980 x 640 wide, of use wide from 720, narrow from 420 at 960 tall.
    const struct {
        const char* name;
        ScreenRect area;
        ScreenRect owner;
        int width;  // the window's
        int height;
        bool ownerMoves;
    } cases[] = {
        // A 1366 x 768 laptop, the dialog in the middle: neither side holds 720, the dialog
        // steps aside for the wide form.
        {"1366 x 768", {0, 0, 1366, 740}, {513, 285, 340, 222}, 980, 640, true},
        {"1920 x 1080", {0, 0, 1920, 1050}, {790, 400, 340, 222}, 782, 640, false},
        // Too narrow for the wide form beside the dialog: the narrow one, as tall as the screen.
        {"1024 x 768", {0, 0, 1024, 740}, {342, 285, 340, 222}, 676, 740, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BesidePlacement place =
            PlaceBesideWideFirst(c.owner, 980, 640, 720, 960, c.area, 420);
        EXPECT_EQ(place.window.width, c.width);
        EXPECT_EQ(place.window.height, c.height);
        EXPECT_EQ(place.owner.x != c.owner.x, c.ownerMoves);
        EXPECT_FALSE(Meet(place.window, place.owner));
        EXPECT_GE(place.window.x, c.area.x);
        EXPECT_LE(place.window.x + place.window.width, c.area.x + c.area.width);
    }
}

}  // namespace
