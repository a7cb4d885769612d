#include "GridLayout.h"

#include <cmath>

#include "TerrainGrid.h"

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

void SetGridSpacing(double lat1, double lon1, double lat2, double lon2) {
    TerrainGrid& grid = terrainGrid;
    grid.cellSizeY = std::fabs((lat2 - lat1) * kMetresPerArcSecond / grid.rows);
    grid.cellSizeX = std::fabs(std::cos(lat1 * kRadiansPerArcSecond) * kMetresPerArcSecond *
                               (lon2 - lon1) / grid.cols);
    LimitCellRatio(grid.cellSizeX, grid.cellSizeY);
    grid.halfWidth = grid.cellSizeX * grid.cols * 0.0005;
    grid.halfDepth = grid.cellSizeY * grid.rows * 0.0005;
}

void PlaceColumns(ColumnPlace* places) {
    const TerrainGrid& grid = terrainGrid;
    const double sSpan = grid.cols > 1 ? grid.cols - 1 : 1;
    for (int32_t i = 0; i < grid.cols; ++i) {
        places[i].x = static_cast<float>(grid.halfWidth - i * grid.cellSizeX * 0.001);
        places[i].s = static_cast<float>(i / sSpan);
    }
}

void PlaceRow(int32_t j, const ColumnPlace* places) {
    const TerrainGrid& grid = terrainGrid;
    const int32_t cols = grid.cols;
    GridVertex* vertex = grid.Row(j);
    const float z =
        static_cast<float>((j - grid.rows + 1) * grid.cellSizeY * 0.001 + grid.halfDepth);
    // A single row is both the first and the last; it takes the first row's 1 rather than 0/0.
    const float t =
        grid.rows == 1 ? 1.0f : static_cast<float>(static_cast<double>(j) / (1 - grid.rows) + 1);
    for (int32_t i = 0; i < cols; ++i, ++vertex) {
        vertex->x = places[i].x;
        vertex->s = places[i].s;
        vertex->z = z;
        vertex->nx = 0.0f;
        vertex->ny = 1.0f;
        vertex->nz = 0.0f;
        vertex->t = t;
    }
}
