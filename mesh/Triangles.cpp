#include "Triangles.h"

LandMask::LandMask(const SampledGrid& grid) : bytes_(static_cast<std::size_t>(grid.VertexCount())) {
    unsigned char* mask = bytes_.data();
    for (int32_t r = 0; r < grid.outRows(); ++r) {
        const GridVertex* row = grid.RowStart(r);
        for (int32_t c = 0; c < grid.outCols(); ++c) *mask++ = IsLand(row[grid.GridCol(c)]);
    }
}

int64_t TriangleCount(const SampledGrid& grid, const LandMask* mask) {
    if (grid.outCols() < 2 || grid.outRows() < 2) return 0;
    if (mask == nullptr) return 2 * static_cast<int64_t>(grid.outCols() - 1) * (grid.outRows() - 1);
    int64_t count = 0;
    ForEachTriangle(grid, mask, [&count](const Triangle&) { ++count; });
    return count;
}
