#include "StlWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "LittleEndian.h"
#include "Triangles.h"

namespace {

struct Point {
    float x, y, z;
};

constexpr std::size_t kFacetBytes = 50;

// One facet: the unit normal of a, b, c (counter-clockwise seen from outside), the three
// corners and a zero attribute word. The normal comes from the very floats written, so a
// reader that recomputes it finds the same direction.
void PutFacet(OutputBuffer& out, const Point& a, const Point& b, const Point& c) {
    const double ux = static_cast<double>(b.x) - a.x, uy = static_cast<double>(b.y) - a.y,
                 uz = static_cast<double>(b.z) - a.z;
    const double vx = static_cast<double>(c.x) - a.x, vy = static_cast<double>(c.y) - a.y,
                 vz = static_cast<double>(c.z) - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    char* p = out.Reserve(kFacetBytes);
    p = PutF32(p, static_cast<float>(nx));
    p = PutF32(p, static_cast<float>(ny));
    p = PutF32(p, static_cast<float>(nz));
    for (const Point* corner : {&a, &b, &c}) {
        p = PutF32(p, corner->x);
        p = PutF32(p, corner->y);
        p = PutF32(p, corner->z);
    }
    p[0] = 0;
    p[1] = 0;
    out.Commit(p + 2);
}

// Whether indices rise strictly: a repeated grid row or column would give flat facets.
bool StrictlyRising(const std::vector<int32_t>& indices) {
    for (std::size_t k = 1; k < indices.size(); ++k) {
        if (indices[k] <= indices[k - 1]) return false;
    }
    return true;
}

double HeightMetres(const GridVertex& v) {
    return std::isfinite(v.y) ? static_cast<double>(v.y) * 1000.0 : 0.0;
}

}  // namespace

int64_t StlFacetCount(const PreparedMesh& mesh) {
    if (mesh.outCols < 2 || mesh.outRows < 2) return 0;
    const int64_t outline =
        2 * static_cast<int64_t>(mesh.outCols - 1) + 2 * static_cast<int64_t>(mesh.outRows - 1);
    return 2 * static_cast<int64_t>(mesh.outCols - 1) * (mesh.outRows - 1) + 3 * outline;
}

namespace {

// How the solid's millimetres follow from the mesh: the scales and the lowest surface point.
// Measured and written from this one frame, so the measures are the written ones.
struct SolidFrame {
    double scale = 0;     // mm per metre, horizontally
    double vertical = 0;  // mm per metre of height: scale times the exaggeration
    double lowest = 0;    // the lowest surface point, metres
    double highest = 0;   // the highest, metres
};

// The frame of mesh for print; false when no solid can be made.
bool MakeSolidFrame(const PreparedMesh& grid, const PrintOptions& print, SolidFrame& frame) {
    const int32_t cols = grid.outCols;
    const int32_t rows = grid.outRows;
    const double cellX = grid.cellSizeX;
    const double cellY = grid.cellSizeY;
    if (cols < 2 || rows < 2 || !(cellX > 0) || !(cellY > 0) || !std::isfinite(cellX) ||
        !std::isfinite(cellY) || !StrictlyRising(grid.gridCols) || !StrictlyRising(grid.gridRows)) {
        return false;
    }
    // Column 0 lies west and row 0 north; the outline's south-west corner is the origin.
    const double width = grid.GridCol(cols - 1) * cellX;
    const double depth = grid.GridRow(rows - 1) * cellY;
    frame.scale = print.printSize / std::max(width, depth);
    frame.vertical = frame.scale * grid.exaggeration;
    frame.lowest = HeightMetres(grid.Vertex(0, 0));
    frame.highest = frame.lowest;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const double height = HeightMetres(grid.Vertex(r, c));
            frame.lowest = std::min(frame.lowest, height);
            frame.highest = std::max(frame.highest, height);
        }
    }
    return true;
}

// The height of a surface point above the base's bottom, mm, as written: a height the factor
// carries beyond the float range stays the largest float.
float TopZ(const SolidFrame& frame, const PrintOptions& print, double heightMetres) {
    return static_cast<float>(
        ClampToFloatRange(print.base + (heightMetres - frame.lowest) * frame.vertical));
}

}  // namespace

bool MeasureStlSolid(const PreparedMesh& mesh, const PrintOptions& print, StlSolidSize& size) {
    SolidFrame frame;
    if (!MakeSolidFrame(mesh, print, frame)) return false;
    const int32_t lastCol = mesh.outCols - 1;
    const int32_t lastRow = mesh.outRows - 1;
    size.widthMm = static_cast<float>(mesh.GridCol(lastCol) * mesh.cellSizeX * frame.scale);
    size.depthMm = static_cast<float>((mesh.GridRow(lastRow) - mesh.GridRow(0)) * mesh.cellSizeY *
                                      frame.scale);
    size.heightMm = TopZ(frame, print, frame.highest);
    return true;
}

bool WriteStlDocument(OutputBuffer& out, const PreparedMesh& grid, const PrintOptions& print) {
    SolidFrame frame;
    if (!MakeSolidFrame(grid, print, frame)) return false;
    const int32_t cols = grid.outCols;
    const int32_t rows = grid.outRows;
    const double cellX = grid.cellSizeX;
    const double cellY = grid.cellSizeY;
    const double scale = frame.scale;
    std::vector<float> xs(static_cast<std::size_t>(cols));
    for (int32_t c = 0; c < cols; ++c) xs[c] = static_cast<float>(grid.GridCol(c) * cellX * scale);
    auto northing = [&](int32_t r) {
        return static_cast<float>((grid.GridRow(rows - 1) - grid.GridRow(r)) * cellY * scale);
    };
    auto top = [&](int32_t r, int32_t c, float y) {
        return Point{xs[c], y, TopZ(frame, print, HeightMetres(grid.Vertex(r, c)))};
    };

    const int64_t outline = 2 * static_cast<int64_t>(cols - 1) + 2 * static_cast<int64_t>(rows - 1);
    const int64_t facets = StlFacetCount(grid);
    char* header = out.Reserve(84);
    std::memset(header, ' ', 80);
    static const char kHeader[] = "tarnquil " TARNQUIL_VERSION " terrain solid, millimetres";
    std::memcpy(header, kHeader, sizeof kHeader - 1);
    out.Commit(PutU32(header + 80, static_cast<uint32_t>(facets)));

    // The surface, two rows of corners at a time.
    std::vector<Point> above(static_cast<std::size_t>(cols)), below(above.size());
    for (int32_t c = 0; c < cols; ++c) above[c] = top(0, c, northing(0));
    for (int32_t r = 1; r < rows; ++r) {
        if (out.Failed()) return true;
        const float y = northing(r);
        for (int32_t c = 0; c < cols; ++c) below[c] = top(r, c, y);
        auto corner = [&](int64_t k) -> const Point& {
            const int64_t c = k % cols;
            return k / cols == r ? below[c] : above[c];
        };
        for (int32_t c = 1; c < cols; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(cols, r, c, second);
                PutFacet(out, corner(t.a), corner(t.b), corner(t.c));
            }
        }
        above.swap(below);
    }

    // The outline, counter-clockwise seen from above: the north edge westward, the west edge
    // southward, the south edge eastward, the east edge northward. Each step down to the base
    // gives a wall of two facets, and a fan from the base's centre closes the bottom: the
    // centre lies inside, so no base facet is flat, whatever the outline's straight runs.
    std::vector<Point> loop;
    loop.reserve(static_cast<std::size_t>(outline));
    const float north = northing(0);
    const float south = northing(rows - 1);
    for (int32_t c = cols - 1; c > 0; --c) loop.push_back(top(0, c, north));
    for (int32_t r = 0; r < rows - 1; ++r) loop.push_back(top(r, 0, northing(r)));
    for (int32_t c = 0; c < cols - 1; ++c) loop.push_back(top(rows - 1, c, south));
    for (int32_t r = rows - 1; r > 0; --r) loop.push_back(top(r, cols - 1, northing(r)));
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point& a = loop[k];
        const Point& b = loop[(k + 1) % loop.size()];
        const Point aBase{a.x, a.y, 0.0f}, bBase{b.x, b.y, 0.0f};
        PutFacet(out, a, aBase, bBase);
        PutFacet(out, a, bBase, b);
    }
    const Point centre{static_cast<float>(xs[cols - 1] * 0.5), static_cast<float>(north * 0.5),
                       0.0f};
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point& a = loop[k];
        const Point& b = loop[(k + 1) % loop.size()];
        PutFacet(out, centre, Point{b.x, b.y, 0.0f}, Point{a.x, a.y, 0.0f});
    }
    return true;
}
