/*
 * Decides whether a grid of points spans an area, and if not, why.
 */
#include "MeshExtent.h"

#include <cmath>

namespace {

bool IsSpacing(double metres) {
    // NaN fails the comparison, infinity the second test.
    return metres > 0.0 && std::isfinite(metres);
}

}  // namespace

bool HasExtent(int32_t cols, int32_t rows, double cellSizeX, double cellSizeY) {
    return cols >= 2 && rows >= 2 && IsSpacing(cellSizeX) && IsSpacing(cellSizeY);
}

std::string NoExtentReason(int32_t cols, int32_t rows, double cellSizeX, double cellSizeY) {
    // Must come first, or a single point would be called one row.
    if (cols < 2 && rows < 2) return "a single point has no area";
    if (rows < 2) return "one row of points has no area";
    if (cols < 2) return "one column of points has no area";
    if (!IsSpacing(cellSizeX) || !IsSpacing(cellSizeY)) {
        return "the grid's corners have equal latitudes";
    }
    return {};
}
