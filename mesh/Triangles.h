#pragma once

#include <cstdint>
#include <vector>

#include "SampledGrid.h"

// Which triangles a model has: two per cell of the output grid, every one of them, or only
// those that touch land.
//
// Cell (r, c), for r >= 1 and c >= 1, lies between output rows r - 1 and r and columns c - 1
// and c. Its two triangles, in this order, are (v(r-1,c-1), v(r,c-1), v(r-1,c)) and
// (v(r-1,c), v(r,c-1), v(r,c)), where v(r, c) = r * outCols + c is the output index. They
// share the diagonal from v(r,c-1) to v(r-1,c) and run counter-clockwise seen from above.
// Cells go row by row, and by column within a row.

struct Triangle {
    int64_t a, b, c;  // output indices, in winding order
};

// The first (second = false) or second triangle of cell (r, c).
inline Triangle CellTriangle(int64_t outCols, int64_t r, int64_t c, bool second) {
    const int64_t topLeft = (r - 1) * outCols + c - 1;
    const int64_t bottomLeft = r * outCols + c - 1;
    if (!second) return {topLeft, bottomLeft, topLeft + 1};
    return {topLeft + 1, bottomLeft, bottomLeft + 1};
}

// Heights at or above this count as land: -0.8 m still does, -0.9 m and the sea marker
// (-0.001 km) do not. The stored float is compared as a double, before any exaggeration.
constexpr double kLandThreshold = -0.0008;

inline bool IsLand(const GridVertex& vertex) {
    return static_cast<double>(vertex.y) >= kLandThreshold;
}

// One byte per output vertex, by output index: 1 where the sampled grid vertex is land, 0
// where it is sea.
class LandMask {
  public:
    // Throws std::bad_alloc when the mask's memory cannot be had.
    explicit LandMask(const SampledGrid& grid);

    unsigned char At(int64_t k) const { return bytes_[static_cast<std::size_t>(k)]; }
    // A triangle with at least one land corner is kept; one with all three at sea is not.
    bool Keeps(const Triangle& t) const { return At(t.a) + At(t.b) + At(t.c) > 0; }

  private:
    std::vector<unsigned char> bytes_;
};

// Calls visit(triangle) for every triangle of grid in order, or, with a mask, only for those
// it keeps. Fewer than two output rows or columns: no cell, no call.
template <typename Visit>
void ForEachTriangle(const SampledGrid& grid, const LandMask* mask, Visit visit) {
    const int64_t outCols = grid.outCols();
    for (int64_t r = 1; r < grid.outRows(); ++r) {
        for (int64_t c = 1; c < outCols; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(outCols, r, c, second);
                if (mask == nullptr || mask->Keeps(t)) visit(t);
            }
        }
    }
}

// The number of triangles ForEachTriangle visits.
int64_t TriangleCount(const SampledGrid& grid, const LandMask* mask);
