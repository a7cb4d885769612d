/*
 * Runs CentredIconOrigin over a table of client and icon sizes and compares each axis with the
 * origin expected.
 */
#include "IconPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    int clientWidth, clientHeight, iconWidth, iconHeight, x, y;
};

TEST(IconPlacement, CentresWithTruncatingDivision) {
    // The expected values fit (spare + 1) / 2 on each axis: 20 - 32 gives -12, then -11 / 2 is -5,
    // where flooring would give -6.
    const PlacementCase cases[] = {
        {36, 36, 32, 32, 2, 2},   {35, 35, 32, 32, 2, 2},  // odd spare pixels round up
        {30, 30, 32, 32, 0, 0},                            // -1 / 2 truncates to 0, not -1
        {32, 32, 32, 32, 0, 0},   {100, 40, 32, 32, 34, 4},
        {20, 20, 32, 32, -5, -5}, {16, 17, 16, 16, 0, 1},
    };
    for (const PlacementCase& c : cases) {
        // Names the client size in a failure, since every case shares the same two checks.
        SCOPED_TRACE(testing::Message() << c.clientWidth << "x" << c.clientHeight);
        const IconOrigin origin =
            CentredIconOrigin(c.clientWidth, c.clientHeight, c.iconWidth, c.iconHeight);
        EXPECT_EQ(origin.x, c.x);
        EXPECT_EQ(origin.y, c.y);
    }
}

}  // namespace
