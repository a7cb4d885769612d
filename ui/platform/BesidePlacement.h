#pragma once

// A rectangle of the screen in pixels: its top left corner and its size.
struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// Where a tool window goes beside the window it serves, and where that window then stands.
struct BesidePlacement {
    ScreenRect window;  // the tool window
    ScreenRect owner;   // the window it serves: moved sideways only when that makes room
};

// Places a tool window that would like width x height pixels, and is of use no narrower than
// minWidth, beside owner within area (the usable part of owner's screen), covering none of
// owner, in this order of preference:
//  1. its full width to the right of owner, else to its left;
//  2. narrowed to the roomier side's room, when that is at least minWidth;
//  3. owner moved sideways as little as needed for the window, as wide as area allows beside
//     owner (at most width, at least minWidth), to stand on one side of it;
//  4. when area is too narrow even for that, over owner, pushed against the roomier side's
//     edge of area.
// Its top is level with owner's where area allows. The window never leaves area (a request
// larger than area is shrunk to it); owner keeps its size and its top, and when it is moved it
// stands within area.
BesidePlacement PlaceBeside(const ScreenRect& owner, int width, int height, const ScreenRect& area,
                            int minWidth);

// Places a window whose layout has two forms: wide (its parts side by side, of use no narrower
// than wideWidth) at width x height, where area has the room for that beside owner, owner
// stepping aside when only that makes it; else narrow (its parts one above the other, of use no
// narrower than minWidth) at the room beside owner and narrowHeight, as PlaceBeside places it.
// A 1366 x 768 screen takes a 980-pixel window wide beside a 340-pixel dialog.
BesidePlacement PlaceBesideWideFirst(const ScreenRect& owner, int width, int height, int wideWidth,
                                     int narrowHeight, const ScreenRect& area, int minWidth);
