#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PreparedMesh.h"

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

// Whether a vertex stands for no ground: the sea, or a point without data. Both lie at the sea
// marker in every file, so neither is land; what leaves out the sea leaves out both, and only
// the preview tells them apart (PreparedMesh::WithoutData).
inline bool SeaOrWithoutData(const GridVertex& vertex) {
    return !IsLand(vertex);
}

// Whether mesh keeps triangle t: every triangle when it has no land mask, else those with at
// least one land corner (one with all three at sea is left out).
inline bool Keeps(const PreparedMesh& mesh, const Triangle& t) {
    if (mesh.land.empty()) return true;
    const unsigned char* land = mesh.land.data();
    return land[t.a] + land[t.b] + land[t.c] > 0;
}

// As ForEachTriangle (below), but asks stop() before each row of cells (each 16384 listed
// triangles, under a MiB of any format) and ends as soon as it says true: a writer whose output
// has failed or been stopped does not go on encoding for nothing.
template <typename Stop, typename Visit>
void ForEachTriangleUntil(const PreparedMesh& mesh, Stop stop, Visit visit) {
    if (mesh.listed) {
        const std::vector<uint32_t>& list = mesh.triangles;
        const std::size_t count = list.size() / 3 * 3;
        constexpr std::size_t kStep = 3 * 16384;
        for (std::size_t start = 0; start < count; start += kStep) {
            if (stop()) return;
            const std::size_t end = std::min(count, start + kStep);
            for (std::size_t k = start; k < end; k += 3)
                visit(Triangle{list[k], list[k + 1], list[k + 2]});
        }
        return;
    }
    const int64_t outCols = mesh.outCols;
    for (int64_t r = 1; r < mesh.outRows; ++r) {
        if (stop()) return;
        for (int64_t c = 1; c < outCols; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(outCols, r, c, second);
                if (Keeps(mesh, t)) visit(t);
            }
        }
    }
}

// Calls visit(triangle) for every triangle of mesh that it keeps, in order: a listed mesh's
// triangles as listed (indices into its vertices), else the cells'. Fewer than two output rows
// or columns: no cell, no call.
template <typename Visit>
void ForEachTriangle(const PreparedMesh& mesh, Visit visit) {
    ForEachTriangleUntil(
        mesh, [] { return false; }, visit);
}

// ForEachTriangle's triangles cut into parts, in order, for work shared among threads: a part
// is a run of whole cell rows, or of a listed mesh's triangles, of about perPart triangles
// (at least one row), the last part taking what is left.
struct TriangleParts {
    int64_t count = 0;    // the number of parts; 0 without triangles
    int64_t perPart = 1;  // cell rows a part, or listed triangles a part
};

// The parts of mesh's triangles, about perPart (>= 1) each.
inline TriangleParts PartsOfTriangles(const PreparedMesh& mesh, int64_t perPart) {
    TriangleParts parts;
    if (mesh.listed) {
        const int64_t triangles = static_cast<int64_t>(mesh.triangles.size() / 3);
        parts.perPart = std::max<int64_t>(1, perPart);
        parts.count = (triangles + parts.perPart - 1) / parts.perPart;
        return parts;
    }
    if (mesh.outCols < 2 || mesh.outRows < 2) return parts;
    const int64_t rowTriangles = 2 * static_cast<int64_t>(mesh.outCols - 1);
    parts.perPart = std::max<int64_t>(1, perPart / rowTriangles);
    parts.count = (static_cast<int64_t>(mesh.outRows) - 1 + parts.perPart - 1) / parts.perPart;
    return parts;
}

// Calls visit(triangle) for every triangle of part part (< parts.count) that ForEachTriangle
// visits, in its order.
template <typename Visit>
void ForEachTriangleOfPart(const PreparedMesh& mesh, const TriangleParts& parts, int64_t part,
                           Visit visit) {
    if (mesh.listed) {
        const uint32_t* list = mesh.triangles.data();
        const std::size_t count = mesh.triangles.size() / 3;
        const std::size_t first = static_cast<std::size_t>(part * parts.perPart);
        const std::size_t end = std::min(count, first + static_cast<std::size_t>(parts.perPart));
        for (std::size_t k = 3 * first; k < 3 * end; k += 3)
            visit(Triangle{list[k], list[k + 1], list[k + 2]});
        return;
    }
    const int64_t outCols = mesh.outCols;
    const int64_t firstRow = 1 + part * parts.perPart;
    const int64_t endRow = std::min<int64_t>(mesh.outRows, firstRow + parts.perPart);
    for (int64_t r = firstRow; r < endRow; ++r) {
        for (int64_t c = 1; c < outCols; ++c) {
            for (bool second : {false, true}) {
                const Triangle t = CellTriangle(outCols, r, c, second);
                if (Keeps(mesh, t)) visit(t);
            }
        }
    }
}

// The number of triangles ForEachTriangle visits.
int64_t TriangleCount(const PreparedMesh& mesh);
