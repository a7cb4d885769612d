#include "StlWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "LittleEndian.h"
#include "MeshExtent.h"
#include "PieceEncoding.h"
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

// The walls under an outline loop (counter-clockwise seen from above): two facets from each
// edge down to the base's bottom (z 0), facing outward.
void PutWalls(OutputBuffer& out, const std::vector<Point>& loop) {
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point& a = loop[k];
        const Point& b = loop[(k + 1) % loop.size()];
        const Point aBase{a.x, a.y, 0.0f}, bBase{b.x, b.y, 0.0f};
        PutFacet(out, a, aBase, bBase);
        PutFacet(out, a, bBase, b);
    }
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

// The output indices of a listed mesh's points on the outline, counter-clockwise seen from
// above: the north edge westward, the west edge southward, the south edge eastward, the east
// edge northward, each corner once. Indices into mesh.vertices.
std::vector<uint32_t> ListedOutline(const PreparedMesh& mesh) {
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t southStart = static_cast<uint32_t>(mesh.outRows - 1) * cols;
    std::vector<uint32_t> north, west, south, east;
    for (uint32_t v = 0; v < mesh.points.size(); ++v) {
        const uint32_t p = mesh.points[v];
        const uint32_t c = p % cols;
        if (p < cols) north.push_back(v);
        if (p >= southStart) south.push_back(v);
        if (c == 0) west.push_back(v);
        if (c == cols - 1) east.push_back(v);
    }
    // Points ascend by output index: north and south by column, west and east by row.
    std::vector<uint32_t> loop;
    loop.reserve(north.size() + west.size() + south.size() + east.size());
    for (std::size_t k = north.size(); k-- > 1;) loop.push_back(north[k]);
    for (std::size_t k = 0; k + 1 < west.size(); ++k) loop.push_back(west[k]);
    for (std::size_t k = 0; k + 1 < south.size(); ++k) loop.push_back(south[k]);
    for (std::size_t k = east.size(); k-- > 1;) loop.push_back(east[k]);
    return loop;
}

// The number of points ListedOutline gives, counted without memory of its own (the report of
// a written file needs it after the write, when a lack of memory could no longer be told).
// The points rise, so the north row is a prefix of them and the south row a suffix, and each
// row between has its two ends looked up: a few thousand searches, not a pass over millions
// of points each time an estimate asks.
int64_t ListedOutlineCount(const PreparedMesh& mesh) {
    const std::vector<uint32_t>& points = mesh.points;
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t rows = static_cast<uint32_t>(mesh.outRows);
    const auto begin = points.begin(), end = points.end();
    const auto southRow = std::lower_bound(begin, end, (rows - 1) * cols);
    int64_t count = (std::lower_bound(begin, southRow, cols) - begin) + (end - southRow);
    for (uint32_t r = 1; r + 1 < rows; ++r) {
        const uint32_t west = r * cols, east = west + cols - 1;
        count += std::binary_search(begin, southRow, west);
        if (east != west) count += std::binary_search(begin, southRow, east);
    }
    return count;
}

// Whether a listed mesh keeps its four corners, without which its outline is not the area's.
bool KeepsCorners(const PreparedMesh& mesh) {
    const uint32_t cols = static_cast<uint32_t>(mesh.outCols);
    const uint32_t last = static_cast<uint32_t>(mesh.outRows) * cols - 1;
    for (const uint32_t corner : {uint32_t{0}, cols - 1, last + 1 - cols, last}) {
        if (!std::binary_search(mesh.points.begin(), mesh.points.end(), corner)) return false;
    }
    return true;
}

// The flat bottom under the outline loop (counter-clockwise seen from above, the area's
// rectangle with points along its sides) in loop.size() - 2 facets, none of them flat: the
// loop is cut at its south-west and north-east corners into an eastern chain (south and east
// sides) and a western one (west and north sides), and the two are zipped together. A
// triangle could only be flat with two points of one side and a corner on that side's line,
// which the zip never makes: it leaves the south-west corner with the first triangle and
// reaches the north-east corner only with the last.
template <typename Put>
void ZipBottom(const std::vector<Point>& loop, std::size_t southWest, std::size_t northEast,
               Put put) {
    const std::size_t size = loop.size();
    std::vector<const Point*> east, west;  // both from the south-west to the north-east corner
    for (std::size_t k = southWest;; k = (k + 1) % size) {
        east.push_back(&loop[k]);
        if (k == northEast) break;
    }
    for (std::size_t k = southWest;; k = (k + size - 1) % size) {
        west.push_back(&loop[k]);
        if (k == northEast) break;
    }
    const std::size_t n = east.size() - 1, m = west.size() - 1;  // the corners' places
    put(*east[0], *east[1], *west[1]);
    std::size_t i = 1, j = 1;
    while (i < n - 1 || j < m - 1) {
        // Advance the chain that lags, unless it would reach the north-east corner first.
        const bool eastMay = i < n - 1;
        const bool westMay = j < m - 1;
        const bool eastLags = i * m <= j * n;
        if (eastMay && (eastLags || !westMay)) {
            put(*east[i], *east[i + 1], *west[j]);
            ++i;
        } else {
            put(*east[i], *west[j + 1], *west[j]);
            ++j;
        }
    }
    put(*east[i], *east[n], *west[j]);
}

void PutHeader(OutputBuffer& out, int64_t facets) {
    char* header = out.Reserve(84);
    std::memset(header, ' ', 80);
    static const char kHeader[] = "tarnquil " TARNQUIL_VERSION " terrain solid, millimetres";
    std::memcpy(header, kHeader, sizeof kHeader - 1);
    out.Commit(PutU32(header + 80, static_cast<uint32_t>(facets)));
}

int64_t ListedFacetCount(const PreparedMesh& mesh, int64_t edges) {
    return static_cast<int64_t>(mesh.triangles.size() / 3) + 2 * edges + (edges - 2);
}

}  // namespace

int64_t StlFacetCount(const PreparedMesh& mesh) {
    if (mesh.outCols < 2 || mesh.outRows < 2) return 0;
    if (mesh.listed)
        return KeepsCorners(mesh) ? ListedFacetCount(mesh, ListedOutlineCount(mesh)) : 0;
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
    if (!HasExtent(cols, rows, cellX, cellY) || !StrictlyRising(grid.gridCols) ||
        !StrictlyRising(grid.gridRows) || grid.vertices.empty() ||
        (grid.listed && !KeepsCorners(grid))) {
        return false;
    }
    // Column 0 lies west and row 0 north; the outline's south-west corner is the origin.
    const double width = grid.GridCol(cols - 1) * cellX;
    const double depth = grid.GridRow(rows - 1) * cellY;
    frame.scale = print.printSize / std::max(width, depth);
    frame.vertical = frame.scale * grid.exaggeration;
    // Every vertex is a surface point, of the grid or of a listed mesh. With every height
    // finite, the lowest and highest are the vertices' range's: a float times 1000 is exact in
    // a double, so no pass over the vertices is needed.
    const VertexRange& range = grid.vertices.Summary();
    if (range.finite) {
        frame.lowest = static_cast<double>(range.lowY) * 1000.0;
        frame.highest = static_cast<double>(range.highY) * 1000.0;
        return true;
    }
    frame.lowest = HeightMetres(grid.vertices[0]);
    frame.highest = frame.lowest;
    for (const GridVertex& v : grid.vertices) {
        const double height = HeightMetres(v);
        frame.lowest = std::min(frame.lowest, height);
        frame.highest = std::max(frame.highest, height);
    }
    return true;
}

// The height of a surface point above the base's bottom, mm, as written: a height the factor
// carries beyond the float range stays the largest float.
float TopZ(const SolidFrame& frame, const PrintOptions& print, double heightMetres) {
    return static_cast<float>(
        ClampToFloatRange(print.base + (heightMetres - frame.lowest) * frame.vertical));
}

// The solid of a listed mesh (its frame made): its triangles, a wall under each
// edge of its outline and the zipped bottom, in the same frame and scale as the grid's solid.
void WriteListedSolid(OutputBuffer& out, const PreparedMesh& mesh, const PrintOptions& print,
                      const SolidFrame& frame) {
    const int32_t cols = mesh.outCols, rows = mesh.outRows;
    const double scale = frame.scale;
    std::vector<Point> corners(mesh.vertices.size());
    for (std::size_t v = 0; v < corners.size(); ++v) {
        const int32_t r = static_cast<int32_t>(mesh.points[v] / static_cast<uint32_t>(cols));
        const int32_t c = static_cast<int32_t>(mesh.points[v] % static_cast<uint32_t>(cols));
        corners[v] = Point{
            static_cast<float>(mesh.GridCol(c) * mesh.cellSizeX * scale),
            static_cast<float>((mesh.GridRow(rows - 1) - mesh.GridRow(r)) * mesh.cellSizeY * scale),
            TopZ(frame, print, HeightMetres(mesh.vertices[v]))};
    }
    const std::vector<uint32_t> outline = ListedOutline(mesh);
    PutHeader(out, ListedFacetCount(mesh, static_cast<int64_t>(outline.size())));
    ForEachTriangleUntil(
        mesh, [&out] { return out.Failed(); },
        [&](const Triangle& t) {
            PutFacet(out, corners[static_cast<std::size_t>(t.a)],
                     corners[static_cast<std::size_t>(t.b)],
                     corners[static_cast<std::size_t>(t.c)]);
        });
    std::vector<Point> loop;
    loop.reserve(outline.size());
    for (const uint32_t v : outline) loop.push_back(corners[v]);
    PutWalls(out, loop);
    // The loop starts at the north-east corner; the south-west one ends the west side.
    const uint32_t southWestPoint = static_cast<uint32_t>(rows - 1) * static_cast<uint32_t>(cols);
    std::size_t southWest = 0;
    while (mesh.points[outline[southWest]] != southWestPoint) ++southWest;
    ZipBottom(loop, southWest, 0, [&out](const Point& a, const Point& b, const Point& c) {
        // Seen from below, the base's facets turn the other way.
        PutFacet(out, Point{a.x, a.y, 0.0f}, Point{c.x, c.y, 0.0f}, Point{b.x, b.y, 0.0f});
    });
}

}  // namespace

Fault StlNoExtentFault() {
    return MakeFault(FaultKind::NoExtent,
                     "cannot make a solid: the grid has no horizontal extent (equal corner "
                     "latitudes, or fewer than two rows or columns)");
}

Result<StlSolidSize> MeasureStlSolid(const PreparedMesh& mesh, const PrintOptions& print) {
    SolidFrame frame;
    if (!MakeSolidFrame(mesh, print, frame)) return StlNoExtentFault();
    const int32_t lastCol = mesh.outCols - 1;
    const int32_t lastRow = mesh.outRows - 1;
    StlSolidSize size;
    size.widthMm = static_cast<float>(mesh.GridCol(lastCol) * mesh.cellSizeX * frame.scale);
    size.depthMm = static_cast<float>((mesh.GridRow(lastRow) - mesh.GridRow(0)) * mesh.cellSizeY *
                                      frame.scale);
    size.heightMm = TopZ(frame, print, frame.highest);
    return size;
}

Fault WriteStlDocument(OutputBuffer& out, const PreparedMesh& grid, const PrintOptions& print) {
    SolidFrame frame;
    if (!MakeSolidFrame(grid, print, frame)) return StlNoExtentFault();
    if (grid.listed) {
        WriteListedSolid(out, grid, print, frame);
        return {};
    }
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

    // The surface, two rows of corners at a time, in pieces of cell rows encoded on the
    // buffer's threads: each piece makes its own first row of corners.
    const int64_t cellRows = rows - 1;
    const int64_t rowsPerPiece = std::max<int64_t>(
        1,
        static_cast<int64_t>(kPieceBytes / (2 * kFacetBytes * static_cast<std::size_t>(cols - 1))));
    EncodeInPieces(out, (cellRows + rowsPerPiece - 1) / rowsPerPiece, [&] {
        return [&](int64_t piece, OutputBuffer& o) {
            const int32_t firstRow = static_cast<int32_t>(1 + piece * rowsPerPiece);
            const int32_t endRow =
                static_cast<int32_t>(std::min<int64_t>(rows, firstRow + rowsPerPiece));
            std::vector<Point> above(static_cast<std::size_t>(cols)), below(above.size());
            const float first = northing(firstRow - 1);
            for (int32_t c = 0; c < cols; ++c) above[c] = top(firstRow - 1, c, first);
            for (int32_t r = firstRow; r < endRow; ++r) {
                const float y = northing(r);
                for (int32_t c = 0; c < cols; ++c) below[c] = top(r, c, y);
                // CellTriangle's two triangles of cell (r, c), their corners taken straight
                // from the two rows: two divisions of an output index by the row length for
                // each corner made the surface 1.4 times as slow (37 against 27 ms for the
                // 999 x 999 solid on one thread).
                for (int32_t c = 1; c < cols; ++c) {
                    const Point& topLeft = above[c - 1];
                    const Point& topRight = above[c];
                    const Point& bottomLeft = below[c - 1];
                    const Point& bottomRight = below[c];
                    PutFacet(o, topLeft, bottomLeft, topRight);
                    PutFacet(o, topRight, bottomLeft, bottomRight);
                }
                above.swap(below);
            }
        };
    });
    if (out.Failed()) return {};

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
    PutWalls(out, loop);
    const Point centre{static_cast<float>(xs[cols - 1] * 0.5), static_cast<float>(north * 0.5),
                       0.0f};
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point& a = loop[k];
        const Point& b = loop[(k + 1) % loop.size()];
        PutFacet(out, centre, Point{b.x, b.y, 0.0f}, Point{a.x, a.y, 0.0f});
    }
    return {};
}
