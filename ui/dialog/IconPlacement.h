#pragma once

// Where an icon of iconWidth x iconHeight pixels is drawn to stand centred in a client area of
// clientWidth x clientHeight pixels: (client - icon + 1) / 2 on each axis, divided in integer
// arithmetic that truncates toward zero, so an area one pixel too small still puts the icon at
// 0 rather than -1. An area smaller still gives a negative origin (the icon is clipped).
struct IconOrigin {
    int x;
    int y;
};

IconOrigin CentredIconOrigin(int clientWidth, int clientHeight, int iconWidth, int iconHeight);
