/*
 * One pass over the vertices finds the lowest and highest point, from which the tint's scale
 * follows.
 */
#include "HeightTint.h"

#include <cstdint>

HeightTint GridHeightTint() {
    HeightTint tint;
    const GridVertex* vertices = terrainGrid.vertices;
    if (vertices == nullptr || terrainGrid.cols <= 0 || terrainGrid.rows <= 0) return tint;
    const int64_t count = static_cast<int64_t>(terrainGrid.cols) * terrainGrid.rows;
    double lo = vertices[0].y;
    double hi = lo;
    for (int64_t k = 0; k < count; ++k) {
        const double y = vertices[k].y;
        if (y > hi) hi = y;
        if (y < lo) lo = y;
    }
    tint.lo = lo;
    // A flat grid gives 1 / 0.001 = 1000 here, not a division by zero.
    tint.scale = 1.0 / (hi - lo + 0.001);
    return tint;
}
