#include "SurfaceNormals.h"

#include <cmath>
#include <cstddef>

#include "TerrainGrid.h"

void ComputeSurfaceNormals() {
    const TerrainGrid& grid = terrainGrid;
    if (!grid.vertices || grid.cols < 2 || grid.rows < 2) return;
    const std::size_t stride = static_cast<std::size_t>(grid.cols);
    const int32_t lastRow = grid.rows - 1;
    const int32_t lastCol = grid.cols - 1;
    for (int32_t j = 0; j < lastRow; ++j) {
        GridVertex* p = grid.Row(j);
        for (int32_t i = 0; i < lastCol; ++i, ++p) {
            // Q is the next point of the row, R the same point of the next row.
            const GridVertex& q = p[1];
            const GridVertex& r = p[stride];
            const double ax = static_cast<double>(q.x) - p->x;
            const double ay = static_cast<double>(q.y) - p->y;
            const double az = static_cast<double>(q.z) - p->z;
            const double bx = static_cast<double>(r.x) - p->x;
            const double by = static_cast<double>(r.y) - p->y;
            const double bz = static_cast<double>(r.z) - p->z;
            const double cx = ay * bz - az * by;
            const double cy = az * bx - ax * bz;
            const double cz = ax * by - ay * bx;
            const double length = std::sqrt(cx * cx + cy * cy + cz * cz);
            // Parallel or zero edges (rows without data, zero spacing) have no normal; such a
            // cell faces straight up, as a flat one would.
            if (!(length > 0.0)) {
                p->nx = 0.0f;
                p->ny = 1.0f;
                p->nz = 0.0f;
                continue;
            }
            p->nx = static_cast<float>(cx / length);
            p->ny = static_cast<float>(cy / length);
            p->nz = static_cast<float>(cz / length);
        }
    }
}
