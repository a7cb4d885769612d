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
};

// Checks points (grid indices) and triangles (three indices into points each) against field.
// With dropSea, sea points (heights below landFromKm) may lie outside every triangle.
SurfaceCheck CheckSurface(const HeightField& field, const std::vector<uint32_t>& points,
                          const std::vector<uint32_t>& triangles, bool dropSea = false,
                          double landFromKm = -0.0008);
