#include "BesidePlacement.h"

#include <algorithm>

namespace {

// Room left between the two windows, so their frames do not touch.
constexpr int kGap = 8;

}  // namespace

BesidePlacement PlaceBeside(const ScreenRect& owner, int width, int height, const ScreenRect& area,
                            int minWidth) {
    BesidePlacement place{{0, 0, std::min(width, area.width), std::min(height, area.height)},
                          owner};
    ScreenRect& window = place.window;
    const int areaRight = area.x + area.width;
    const int rightRoom = areaRight - (owner.x + owner.width + kGap);
    const int leftRoom = (owner.x - kGap) - area.x;
    // Beside owner with owner where it stands, when that side holds w pixels.
    const auto besideAsItStands = [&](int w) {
        window.width = w;
        window.x = rightRoom >= w ? owner.x + owner.width + kGap : owner.x - kGap - w;
    };
    const int besideRoom = area.width - owner.width - kGap;  // with owner against one edge
    if (rightRoom >= window.width || leftRoom >= window.width) {
        besideAsItStands(window.width);
    } else if (std::max(rightRoom, leftRoom) >= minWidth) {
        besideAsItStands(std::max(rightRoom, leftRoom));
    } else if (besideRoom >= minWidth) {
        // Owner steps aside: the side that asks the shorter move takes the window.
        window.width = std::min(window.width, besideRoom);
        const int leftwards = window.width - rightRoom;  // to make room on the right
        const int rightwards = window.width - leftRoom;  // to make room on the left
        if (leftwards <= rightwards) {
            place.owner.x = owner.x - leftwards;
            window.x = place.owner.x + owner.width + kGap;
        } else {
            place.owner.x = owner.x + rightwards;
            window.x = place.owner.x - kGap - window.width;
        }
    } else {
        window.x = rightRoom >= leftRoom ? areaRight - window.width : area.x;
    }
    window.y = std::clamp(owner.y, area.y, area.y + area.height - window.height);
    return place;
}

BesidePlacement PlaceBesideWideFirst(const ScreenRect& owner, int width, int height, int wideWidth,
                                     int narrowHeight, const ScreenRect& area, int minWidth) {
    BesidePlacement place = PlaceBeside(owner, width, height, area, wideWidth);
    const ScreenRect& w = place.window;
    const ScreenRect& o = place.owner;
    const bool covers =
        w.x < o.x + o.width && o.x < w.x + w.width && w.y < o.y + o.height && o.y < w.y + w.height;
    if (w.width >= wideWidth && !covers) return place;
    place = PlaceBeside(owner, width, height, area, minWidth);
    return PlaceBeside(owner, place.window.width, narrowHeight, area, minWidth);
}
