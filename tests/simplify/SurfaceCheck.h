#pragma once

#include <cstdint>
#include <vector>

#include "Simplify.h"

// What a triangulation of a height field's grid points does to the field, found without the
// simplifier's help: every grid point is located in the triangles (in the plan) and its
// height compared with the plane through the triangle's three corners.
struct SurfaceCheck {
    double maxErrorKm = 0.0;          // the largest vertical distance at a covered point, km
    int64_t uncovered = 0;            // points in no triangle (with dropSea: land points only)
    int64_t overlapping = 0;          // points strictly inside more than one triangle
    int64_t notCounterClockwise = 0;  // triangles whose area seen from above is not positive
    // Edges used by one triangle only (no reverse edge) that do not lie along one side of the
    // area: a hole, a crack or a T-junction.
    int64_t openInnerEdges = 0;
    int64_t areaTwice = 0;  // the triangles' summed area, in grid cells, times two
    // Triangles that reach over the wrong side of the coast, corners counted as covered: with
    // a land corner, over a sea point that has no land among its eight neighbours (open sea);
    // with three sea corners, over a land point that has no sea among them (inland), or over
    // land and open sea both.
    int64_t landOverOpenSea = 0;
    int64_t seaOverLand = 0;
    // The largest vertical distance between the surface and an open-sea point, km: 0 when
    // the sea away from the coast stays at its height.
    double openSeaErrorKm = 0.0;
};

// Checks points (grid indices) and triangles (three indices into points each) against field.
// With dropSea, sea points (heights below landFromKm) may lie outside every triangle; the coast
// counts look at the triangles given, so with dropSea those of three sea corners are not there.
SurfaceCheck CheckSurface(const HeightField& field, const std::vector<uint32_t>& points,
                          const std::vector<uint32_t>& triangles, bool dropSea = false,
                          double landFromKm = -0.0008);
