#include "GridChecks.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "SurfaceNormals.h"
#include "TerrainGrid.h"

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void RequireSoundGrid() {
    Require(terrainGrid.vertices != nullptr, "loaded without a block");
    Require(std::isfinite(terrainGrid.cellSizeX) && std::isfinite(terrainGrid.cellSizeY) &&
                std::isfinite(terrainGrid.halfWidth) && std::isfinite(terrainGrid.halfDepth),
            "spacing not finite");
    ComputeSurfaceNormals();
    const std::size_t used = static_cast<std::size_t>(terrainGrid.cols) * terrainGrid.rows;
    const auto* values = reinterpret_cast<const float*>(terrainGrid.vertices);
    for (std::size_t k = 0; k < used * 8; ++k)
        Require(std::isfinite(values[k]), "NaN or infinity in the grid");
    for (std::size_t r = 0; r < used; ++r) {
        const GridVertex& v = terrainGrid.vertices[r];
        const double length =
            std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
        Require(std::fabs(length - 1.0) < 1e-5, "normal not of unit length");
    }
}
