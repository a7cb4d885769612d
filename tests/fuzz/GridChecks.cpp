/*
 * Gives fuzz targets a source of grid memory filled with NaN and a check of the grid a reader
 * returns. A height the reader forgot to write stays NaN and fails that check. The first broken
 * rule aborts the process, which a fuzzer records as a crash.
 */
#include "GridChecks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PrepareMesh.h"

namespace {

void* TakePoisoned(std::size_t bytes) {
    // Requests above 64 MiB fail, so huge sizes in an input meet a refused allocation instead of
    // using up memory.
    if (bytes > (std::size_t{64} << 20)) return nullptr;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block) std::memset(block, 0xFF, bytes);  // every float a NaN
    return block;
}

void GivePoisoned(void* block) {
    std::free(block);
}

}  // namespace

const GridBlockSource kPoisonedBlocks{TakePoisoned, GivePoisoned};

void Require(bool condition, const char* what) {
    if (condition) return;
    // Aborts by itself, not through assert, so the checks also hold in builds with NDEBUG.
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void RequireSoundGrid(const TerrainGrid& grid) {
    // The block and the counts are checked before the loops below read through them.
    Require(grid.usable, "returned but not usable");
    Require(grid.heights != nullptr, "returned without a block");
    Require(grid.cols >= 1 && grid.rows >= 1, "returned without points");
    Require(std::isfinite(grid.cellSizeX) && std::isfinite(grid.cellSizeY) &&
                std::isfinite(grid.halfWidth) && std::isfinite(grid.halfDepth),
            "spacing not finite");
    Require(grid.rowWithoutData.empty() ||
                grid.rowWithoutData.size() == static_cast<std::size_t>(grid.rows),
            "rows without data marked for some rows only");
    for (std::size_t k = 0; k < grid.PointCount(); ++k) {
        Require(std::isfinite(grid.heights[k]), "height not finite");
        // Compared separately because a finite marker would pass the check above.
        Require(grid.heights[k] != kWaterGapKm && grid.heights[k] != kDataGapKm,
                "a gap marker left in the grid");
    }
    for (int32_t j = 0; j < grid.rows; ++j) {
        for (int32_t i = 0; i < grid.cols; ++i) {
            const GridVertex p = GridPoint(grid, j, i);
            Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                        std::isfinite(p.nx) && std::isfinite(p.ny) && std::isfinite(p.nz) &&
                        std::isfinite(p.s) && std::isfinite(p.t),
                    "NaN or infinity in a grid point");
            const double length =
                std::sqrt(double(p.nx) * p.nx + double(p.ny) * p.ny + double(p.nz) * p.nz);
            // Also catches a zero normal, which is finite; the tolerance leaves room for float
            // rounding.
            Require(std::fabs(length - 1.0) < 1e-5, "normal not of unit length");
        }
    }
}
