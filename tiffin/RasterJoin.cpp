/*
 * Plans how several rasters share one grid, working from their heads alone, before a grid is made.
 * Every raster is measured against the first: a different pixel size or an offset by part of a
 * pixel is refused. The union of the bounds then gives the grid's size, which is checked against
 * the point limit and the rasters' own points. Each raster's place is its offset from the union's
 * north-west corner.
 */
#include "RasterJoin.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "GridLayout.h"
#include "JoinSpread.h"

namespace {

constexpr double kRadiansPerSecond = 3.14159265358979323846 / 180.0 / 3600.0;

double CellX(const GeoTiffHead& head) {
    return (head.bounds.east - head.bounds.west) / head.cols;
}

double CellY(const GeoTiffHead& head) {
    return (head.bounds.north - head.bounds.south) / head.rows;
}

bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// How many cells of size cell span lies across, when it is a whole number of them to a
// hundredth; -1 otherwise.
int64_t WholeCells(double span, double cell) {
    // With a cell of 1 second, a span of 10.004 gives 10, while 10.3 gives -1.
    const double cells = span / cell;
    const double whole = std::round(cells);
    return Near(cells, whole, 0.01) ? static_cast<int64_t>(whole) : -1;
}

}  // namespace

// Heads must hold at least one raster, and paths must run parallel to it, since messages pick
// paths by a head's index.
Result<RasterJoin> RasterJoin::Plan(const std::vector<GeoTiffHead>& heads,
                                    const std::vector<std::string>& paths) {
    const GeoTiffHead& first = heads[0];
    const double cellX = CellX(first), cellY = CellY(first);
    GeoBounds all = first.bounds;
    std::size_t westmost = 0, eastmost = 0, northmost = 0, southmost = 0;
    uint64_t own = 0;
    for (std::size_t k = 0; k < heads.size(); ++k) {
        const GeoTiffHead& head = heads[k];
        // The tolerance is relative: over 3600 columns, a millionth of a cell each adds up to
        // 0.0036 of a cell, still within the hundredth WholeCells allows.
        if (!Near(CellX(head), cellX, cellX * 1e-6) || !Near(CellY(head), cellY, cellY * 1e-6)) {
            return MakeFault(FaultKind::MixedResolutions,
                             "rasters of different pixel sizes cannot be joined", {},
                             {paths[0], paths[k]});
        }
        if (WholeCells(head.bounds.west - first.bounds.west, cellX) == -1 ||
            WholeCells(first.bounds.north - head.bounds.north, cellY) == -1) {
            return MakeFault(FaultKind::BadContent,
                             "its pixels are not on the lattice of " + paths[0] +
                                 "'s (offset by a part of a pixel), so they cannot be joined",
                             paths[k]);
        }
        // Points where rasters overlap count once for each raster, so own can exceed the joined
        // grid's points.
        own += static_cast<uint64_t>(head.cols) * static_cast<uint64_t>(head.rows);
        // The indices remember which file set each edge, for the message below; on a tie the
        // earlier file stays.
        if (head.bounds.west < all.west) all.west = head.bounds.west, westmost = k;
        if (head.bounds.east > all.east) all.east = head.bounds.east, eastmost = k;
        if (head.bounds.north > all.north) all.north = head.bounds.north, northmost = k;
        if (head.bounds.south < all.south) all.south = head.bounds.south, southmost = k;
    }
    const int64_t cols = WholeCells(all.east - all.west, cellX);
    const int64_t rows = WholeCells(all.north - all.south, cellY);
    // A -1 from WholeCells becomes 0 here, so the unsigned product isn't blown up by a negative
    // factor.
    const uint64_t points = static_cast<uint64_t>(std::max<int64_t>(cols, 0)) *
                            static_cast<uint64_t>(std::max<int64_t>(rows, 0));
    if (cols < 1 || rows < 1 || cols > INT32_MAX || rows > INT32_MAX ||
        points > kMaxGeoTiffPoints ||
        !JoinSpreadAllowed(static_cast<int64_t>(points), static_cast<int64_t>(own))) {
        // Picks the pair of files to name along the longer side of the union. Seconds of longitude
        // shrink with the cosine of latitude: at 60 degrees, 100 columns of square cells are only
        // as wide as 50 rows are high.
        const bool wide = cols * cellX * std::cos(all.south * kRadiansPerSecond) >= rows * cellY;
        const std::size_t a = wide ? westmost : northmost, b = wide ? eastmost : southmost;
        return MakeFault(FaultKind::TooLarge,
                         "rasters too far apart: their joined grid would hold " +
                             std::to_string(points) + " points for their " + std::to_string(own) +
                             " (" + paths[a] + " and " + paths[b] + "); convert them apart");
    }
    RasterJoin join;
    join.cols_ = static_cast<int32_t>(cols);
    join.rows_ = static_cast<int32_t>(rows);
    join.bounds_ = all;
    for (const GeoTiffHead& head : heads) {
        // Row first, counted down from the north edge, then column from the west, in the order of
        // heads. The INT32_MAX checks above keep these casts in range.
        join.places_.push_back(
            {static_cast<int32_t>(WholeCells(all.north - head.bounds.north, cellY)),
             static_cast<int32_t>(WholeCells(head.bounds.west - all.west, cellX))});
    }
    return join;
}

Result<TerrainGrid> RasterJoin::MakeGrid() const {
    return MakePlacedGrid(cols_, rows_, bounds_);
}
