/*
 * Counts triangles from the list's length or the cell count where that suffices, and by visiting
 * them under a land mask.
 */
#include "Triangles.h"

int64_t TriangleCount(const PreparedMesh& mesh) {
    if (mesh.listed) return static_cast<int64_t>(mesh.triangles.size() / 3);
    if (mesh.outCols < 2 || mesh.outRows < 2) return 0;
    if (mesh.land.empty()) return 2 * static_cast<int64_t>(mesh.outCols - 1) * (mesh.outRows - 1);
    int64_t count = 0;
    ForEachTriangle(mesh, [&count](const Triangle&) { ++count; });
    return count;
}
