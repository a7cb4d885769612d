/*
 * Works out the window's place by integer arithmetic alone: size cut to the area first, then x
 * from the free room, then y.
 */
#include "HelpPlacement.h"

#include <algorithm>

namespace {

// Room left between the two windows, so their frames do not touch.
constexpr int kGap = 8;

}  // namespace

ScreenRect HelpWindowRect(const ScreenRect& owner, int width, int height, const ScreenRect& area,
                          int minWidth) {
    ScreenRect help{0, 0, std::min(width, area.width), std::min(height, area.height)};
    const int areaRight = area.x + area.width;
    const int rightRoom = areaRight - (owner.x + owner.width + kGap);
    const int leftRoom = (owner.x - kGap) - area.x;
    if (rightRoom >= help.width) {
        help.x = owner.x + owner.width + kGap;
    } else if (leftRoom >= help.width) {
        help.x = owner.x - kGap - help.width;
    } else if (std::max(rightRoom, leftRoom) >= minWidth) {
        help.width = std::max(rightRoom, leftRoom);
        // With area 0..1000 and owner 300..700, both rooms are 292; the tie goes right, giving x =
        // 708, exactly the gap past owner.
        help.x = rightRoom >= leftRoom ? areaRight - help.width : area.x;
    } else {
        help.x = rightRoom >= leftRoom ? areaRight - help.width : area.x;
    }
    // std::clamp needs its low bound not above its high one, which the height cut to area.height
    // ensures.
    help.y = std::clamp(owner.y, area.y, area.y + area.height - help.height);
    return help;
}
