#pragma once

// A rectangle of the screen in pixels: its top left corner and its size.
struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// Where a help window that would like width x height pixels goes beside owner (the window
// that asked for help) within area (the usable part of owner's screen), so that it covers
// none of owner: to the right of owner when it fits there, else to its left; when neither
// side has the room, on the roomier side narrowed to that room, as long as that leaves at
// least minWidth; only when even that fails does it overlap owner, pushed against the
// roomier side's edge of area. Its top is level with owner's where area allows. The result
// never exceeds area (a request larger than area is shrunk to it).
ScreenRect HelpWindowRect(const ScreenRect& owner, int width, int height, const ScreenRect& area,
                          int minWidth);
