#include "GridLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMetresPerArcSecond = 30.864197530864196;     // 10 000 000 m / 324 000"
constexpr double kRadiansPerArcSecond = 4.84813681109536e-06;  // pi / 648 000

// Cells more than twice as long one way as the other are made square, with the row spacing.
// A zero size makes the ratio infinite (or undefined for two zeros), which squares the cells
// too; it is handled before dividing so that no infinity or NaN is formed.
void LimitCellRatio(double& sizeX, double sizeY) {
    if (sizeX == 0.0 || sizeY == 0.0) {
        sizeX = sizeY;
        return;
    }
    double ratio = sizeX / sizeY;
    if (ratio < 1.0) ratio = 1.0 / ratio;
    if (ratio > 2.0) sizeX = sizeY;
}

}  // namespace

void SetGridSpacing(TerrainGrid& grid, double lat1, double lon1, double lat2, double lon2) {
    grid.cellSizeY = std::fabs((lat2 - lat1) * kMetresPerArcSecond / grid.rows);
    grid.cellSizeX = std::fabs(std::cos(lat1 * kRadiansPerArcSecond) * kMetresPerArcSecond *
                               (lon2 - lon1) / grid.cols);
    LimitCellRatio(grid.cellSizeX, grid.cellSizeY);
    grid.halfWidth = grid.cellSizeX * grid.cols * 0.0005;
    grid.halfDepth = grid.cellSizeY * grid.rows * 0.0005;
    grid.bounds = GeoBounds{std::min(lat1, lat2), std::min(lon1, lon2), std::max(lat1, lat2),
                            std::max(lon1, lon2)};
    grid.scaledAtNorth = lat1 > lat2;
}

Result<TerrainGrid> MakePlacedGrid(int32_t cols, int32_t rows, const GeoBounds& bounds) {
    TerrainGrid grid = MakeGrid(cols, rows);
    if (!grid.heights) return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), kNoHeightKm);
    SetGridSpacing(grid, bounds.south, bounds.west, bounds.north, bounds.east);
    grid.usable = true;
    return grid;
}
