/*
 * Measures a triangulation against its height field by brute force. Each triangle is first tested
 * for its winding; one that passes adds its directed edges to a list and visits the grid points in
 * its bounding box, updating the cover marks, the errors and the coast flags. Only when the last
 * triangle is done can the marks tell which points were missed, and the sorted edges which have no
 * partner. Plan coordinates stay whole numbers throughout, so the inside tests are exact.
 */
#include "SurfaceCheck.h"

#include <algorithm>
#include <cmath>

SurfaceCheck CheckSurface(const HeightField& field, const std::vector<uint32_t>& points,
                          const std::vector<uint32_t>& triangles, bool dropSea, double landFromKm) {
    SurfaceCheck check;
    const int64_t cols = field.cols, rows = field.rows;
    const size_t count = static_cast<size_t>(cols * rows);
    std::vector<uint8_t> covered(count, 0), inside(count, 0);
    std::vector<uint64_t> edges;
    // Plan positions: x east (the column), y north (minus the row).
    auto x = [&](uint32_t p) { return static_cast<int64_t>(points[p]) % cols; };
    // Negating the row makes y grow northwards, so counter-clockwise seen from above gives a
    // positive area; a row is got back as -y.
    auto y = [&](uint32_t p) { return -(static_cast<int64_t>(points[p]) / cols); };
    auto height = [&](int64_t col, int64_t row) {
        return static_cast<double>(field.heightsKm[row * cols + col]);
    };
    auto land = [&](int64_t col, int64_t row) { return height(col, row) >= landFromKm; };
    // Whether a point of the kind opposite to wantLand lies among the eight neighbours.
    auto near = [&](int64_t col, int64_t row, bool wantLand) {
        for (int64_t r = std::max<int64_t>(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r) {
            for (int64_t c = std::max<int64_t>(col - 1, 0); c <= std::min(col + 1, cols - 1); ++c) {
                if (land(c, r) == wantLand) return true;
            }
        }
        return false;
    };
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const uint32_t v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        const int64_t px[3] = {x(v[0]), x(v[1]), x(v[2])};
        const int64_t py[3] = {y(v[0]), y(v[1]), y(v[2])};
        const int64_t area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
        // Summed before the sign is tested, so a clockwise triangle subtracts. Plan points (0,0),
        // (0,-2), (2,0) give 4, twice their area of 2 cells.
        check.areaTwice += area;
        if (area <= 0) {
            ++check.notCounterClockwise;
            // A triangle without positive area covers nothing and adds no edges; going on would
            // also divide by a zero area below.
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Start in the high half, end in the low: swapping the halves gives the neighbour's
            // edge.
            edges.push_back(static_cast<uint64_t>(points[v[k]]) << 32 | points[v[(k + 1) % 3]]);
        }
        const double h[3] = {height(px[0], -py[0]), height(px[1], -py[1]), height(px[2], -py[2])};
        const bool landCorner = h[0] >= landFromKm || h[1] >= landFromKm || h[2] >= landFromKm;
        bool wrongSide = false, overLand = false, overOpenSea = false;
        const int64_t xMin = std::min({px[0], px[1], px[2]}),
                      xMax = std::max({px[0], px[1], px[2]});
        const int64_t yMin = std::min({py[0], py[1], py[2]}),
                      yMax = std::max({py[0], py[1], py[2]});
        for (int64_t qy = yMin; qy <= yMax; ++qy) {
            for (int64_t qx = xMin; qx <= xMax; ++qx) {
                // w[k]: twice the area of the triangle the point makes with the edge opposite k.
                int64_t w[3];
                for (int k = 0; k < 3; ++k) {
                    const int i = (k + 1) % 3, j = (k + 2) % 3;
                    w[k] = (px[j] - px[i]) * (qy - py[i]) - (py[j] - py[i]) * (qx - px[i]);
                }
                // Zero is let through, so points on edges and corners count as covered by each
                // triangle that touches them.
                if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                const size_t at = static_cast<size_t>(-qy * cols + qx);
                covered[at] = 1;
                const bool isLand = land(qx, -qy);
                const bool far = !near(qx, -qy, !isLand);  // open sea, or inland
                if (isLand != landCorner && far) wrongSide = true;
                overLand = overLand || isLand;
                overOpenSea = overOpenSea || (!isLand && far);
                // Strictly inside only, as neighbours rightly share edge points. Testing for 2
                // keeps a third triangle from counting the point again.
                if (w[0] > 0 && w[1] > 0 && w[2] > 0 && ++inside[at] == 2) ++check.overlapping;
                // The three weights add up to area, so this is the plane's height at the point.
                const double surface =
                    (w[0] * h[0] + w[1] * h[1] + w[2] * h[2]) / static_cast<double>(area);
                check.maxErrorKm = std::max(check.maxErrorKm, std::fabs(surface - height(qx, -qy)));
                if (!isLand && far) {
                    check.openSeaErrorKm =
                        std::max(check.openSeaErrorKm, std::fabs(surface - height(qx, -qy)));
                }
            }
        }
        if (landCorner && wrongSide) ++check.landOverOpenSea;
        // Coastal land alone is allowed under three sea corners; together with open sea it is not.
        if (!landCorner && (wrongSide || (overLand && overOpenSea))) ++check.seaOverLand;
    }
    for (size_t p = 0; p < count; ++p) {
        const bool isLand = static_cast<double>(field.heightsKm[p]) >= landFromKm;
        if (!covered[p] && (!dropSea || isLand)) ++check.uncovered;
    }
    std::sort(edges.begin(), edges.end());
    for (const uint64_t edge : edges) {
        const uint64_t from = edge >> 32, to = edge & 0xffffffffu;
        // Needs the sorted order. A T-junction leaves the long edge and both its halves unmatched,
        // three in all.
        if (std::binary_search(edges.begin(), edges.end(), to << 32 | from)) continue;
        const int64_t c0 = static_cast<int64_t>(from) % cols,
                      r0 = static_cast<int64_t>(from) / cols;
        const int64_t c1 = static_cast<int64_t>(to) % cols, r1 = static_cast<int64_t>(to) / cols;
        // Both ends must lie on the same side: an edge joining two different sides crosses the
        // inside and needs a partner.
        const bool alongSide =
            (c0 == c1 && (c0 == 0 || c0 == cols - 1)) || (r0 == r1 && (r0 == 0 || r0 == rows - 1));
        if (!alongSide) ++check.openInnerEdges;
    }
    return check;
}
