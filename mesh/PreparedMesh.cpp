#include "PreparedMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Workers.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// One pass over count (>= 1) records: the first record's values, then each strictly lower or
// higher one. The comparisons are written as selections, which compile to the processor's
// minimum and maximum instructions (their rule for equal values is the same: keep the held
// one) instead of branches on the terrain's ups and downs.
VertexRange OnePass(const GridVertex* records, std::size_t count) {
    VertexRange range;
    range.lowX = range.highX = records[0].x;
    range.lowY = range.highY = records[0].y;
    range.lowZ = range.highZ = records[0].z;
    bool finite = true;
    for (std::size_t k = 0; k < count; ++k) {
        const GridVertex& v = records[k];
        finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        range.lowX = v.x < range.lowX ? v.x : range.lowX;
        range.highX = v.x > range.highX ? v.x : range.highX;
        range.lowY = v.y < range.lowY ? v.y : range.lowY;
        range.highY = v.y > range.highY ? v.y : range.highY;
        range.lowZ = v.z < range.lowZ ? v.z : range.lowZ;
        range.highZ = v.z > range.highZ ? v.z : range.highZ;
    }
    range.finite = finite;
    return range;
}

// Records a part of the range's work shared among threads: a couple of megabytes.
constexpr std::size_t kRecordsPerPart = std::size_t{1} << 16;

}  // namespace

std::array<double, 3> LightDirection(int32_t azimuth, int32_t altitude) {
    const double a = azimuth * kRadiansPerDegree;
    const double h = altitude * kRadiansPerDegree;
    return {-std::sin(a) * std::cos(h), -std::sin(h), std::cos(a) * std::cos(h)};
}

VertexRange VertexRange::OfRecords(const GridVertex* records, std::size_t count) {
    if (count == 0) return VertexRange{};
    const std::size_t parts = (count + kRecordsPerPart - 1) / kRecordsPerPart;
    if (parts < 2) return OnePass(records, count);
    std::vector<VertexRange> ranges(parts);
    ForEachPart(static_cast<int64_t>(parts), WorkerCount(), [&](int64_t part) {
        const std::size_t first = static_cast<std::size_t>(part) * kRecordsPerPart;
        ranges[static_cast<std::size_t>(part)] =
            OnePass(records + first, std::min(kRecordsPerPart, count - first));
    });
    VertexRange range = ranges[0];
    for (const VertexRange& next : ranges) {
        if (!next.finite) return OnePass(records, count);
        range.lowX = next.lowX < range.lowX ? next.lowX : range.lowX;
        range.highX = next.highX > range.highX ? next.highX : range.highX;
        range.lowY = next.lowY < range.lowY ? next.lowY : range.lowY;
        range.highY = next.highY > range.highY ? next.highY : range.highY;
        range.lowZ = next.lowZ < range.lowZ ? next.lowZ : range.lowZ;
        range.highZ = next.highZ > range.highZ ? next.highZ : range.highZ;
    }
    return range;
}
