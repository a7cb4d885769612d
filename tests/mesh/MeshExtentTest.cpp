#include "MeshExtent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The one rule of extent, at its edges: two points each way and a spacing that is a positive
// number both ways; the reason names what is missing, and nothing when nothing is.
TEST(MeshExtent, TwoPointsEachWaySpacedApart) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        int32_t cols, rows;
        double cellSizeX, cellSizeY;
        const char* reason;  // "" for an extent
    } cases[] = {
        {2, 2, 1.0, 1.0, ""},
        {1000, 1000, 0.04, 46.3, ""},
        {10, 1, 30.0, 30.0, "one row of points has no area"},
        {1, 10, 30.0, 30.0, "one column of points has no area"},
        {1, 1, 30.0, 30.0, "a single point has no area"},
        {0, 0, 30.0, 30.0, "a single point has no area"},
        // One row wins over the spacing: it is what the user chose.
        {10, 1, 0.0, 0.0, "one row of points has no area"},
        {12, 11, 0.0, 0.0, "the grid's corners have equal latitudes"},
        {12, 11, 30.0, 0.0, "the grid's corners have equal latitudes"},
        {12, 11, -30.0, 30.0, "the grid's corners have equal latitudes"},
        {12, 11, nan, 30.0, "the grid's corners have equal latitudes"},
        {12, 11, 30.0, infinity, "the grid's corners have equal latitudes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows) + " " +
                     std::to_string(c.cellSizeX) + " " + std::to_string(c.cellSizeY));
        EXPECT_EQ(NoExtentReason(c.cols, c.rows, c.cellSizeX, c.cellSizeY), c.reason);
        EXPECT_EQ(HasExtent(c.cols, c.rows, c.cellSizeX, c.cellSizeY), c.reason[0] == '\0');
    }
}

}  // namespace
