#include "ViewMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ColourRamp.h"
#include "Triangles.h"

namespace {

// The output rows (or columns) drawn at step: 0, step, 2 step, ... and the last.
std::vector<int32_t> DrawnLines(int32_t count, int32_t step) {
    std::vector<int32_t> lines;
    for (int32_t k = 0; k < count; k += step) lines.push_back(k);
    if (count > 0 && lines.back() != count - 1) lines.push_back(count - 1);
    return lines;
}

void FaceNormal(const float* a, const float* b, const float* c, float* normal) {
    const double ux = static_cast<double>(b[0]) - a[0];
    const double uy = static_cast<double>(b[1]) - a[1];
    const double uz = static_cast<double>(b[2]) - a[2];
    const double vx = static_cast<double>(c[0]) - a[0];
    const double vy = static_cast<double>(c[1]) - a[1];
    const double vz = static_cast<double>(c[2]) - a[2];
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0) || !std::isfinite(length)) {
        // A triangle without area (zero spacing) faces up, as the writers' flat cells do.
        normal[0] = 0.0f;
        normal[1] = 1.0f;
        normal[2] = 0.0f;
        return;
    }
    normal[0] = static_cast<float>(nx / length);
    normal[1] = static_cast<float>(ny / length);
    normal[2] = static_cast<float>(nz / length);
}

// The land's height range of vertices, metres, as the tint spreads over it (0 without land).
ColourRamp TintRamp(const std::vector<const GridVertex*>& vertices) {
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const GridVertex* v : vertices) {
        if (!IsLand(*v)) continue;
        low = std::min(low, static_cast<double>(v->y) * 1000.0);
        high = std::max(high, static_cast<double>(v->y) * 1000.0);
    }
    if (low > high) low = high = 0.0;
    return ResolveColourRamp(DefaultColourRamp(), low, high);
}

// Fills drawn vertex k of view from v of mesh: its place, its own normal, its tint (white
// when textured) and its texture coordinates as the file writes them.
void FillVertex(ViewMesh& view, std::size_t k, const PreparedMesh& mesh, const GridVertex& v,
                const OutputOptions& options, bool textured, const ColourRamp& ramp) {
    const std::array<double, 3> point = mesh.ModelPoint(v);
    const std::array<double, 3> normal = PreparedMesh::ModelNormal(v);
    Rgb colour{255, 255, 255};
    if (!textured) colour = RampColour(ramp, static_cast<double>(v.y) * 1000.0);
    for (int a = 0; a < 3; ++a) {
        view.positions[3 * k + a] = static_cast<float>(point[a]);
        view.normals[3 * k + a] = static_cast<float>(normal[a]);
    }
    view.colours[3 * k] = colour.r;
    view.colours[3 * k + 1] = colour.g;
    view.colours[3 * k + 2] = colour.b;
    if (textured) {
        const double t = options.hypsometric ? mesh.tint.At(v.y) : static_cast<double>(v.t);
        view.texCoords[2 * k] = v.s;
        view.texCoords[2 * k + 1] = static_cast<float>(t);
    }
    for (int a = 0; a < 3; ++a) {
        view.box.low[a] = std::min(view.box.low[a], point[a]);
        view.box.high[a] = std::max(view.box.high[a], point[a]);
    }
}

// The view of a simplified mesh: its listed triangles, all of them (it has no coarser level).
// Flat, each triangle has three vertices of its own with its facet's normal; smooth, the
// triangles share the points and their normals.
ViewMesh ListedViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured) {
    ViewMesh view;
    view.flat = !options.writeNormals;
    view.drawnCols = mesh.outCols;
    view.drawnRows = mesh.outRows;
    view.box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    view.box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::vector<const GridVertex*> drawn;
    if (view.flat) {
        drawn.reserve(mesh.triangles.size());
        for (uint32_t index : mesh.triangles) drawn.push_back(&mesh.vertices[index]);
    } else {
        drawn.reserve(mesh.vertices.size());
        for (const GridVertex& v : mesh.vertices) drawn.push_back(&v);
    }
    const ColourRamp ramp = textured ? ColourRamp() : TintRamp(drawn);
    view.positions.resize(drawn.size() * 3);
    view.normals.resize(drawn.size() * 3);
    view.colours.resize(drawn.size() * 3);
    if (textured) view.texCoords.resize(drawn.size() * 2);
    for (std::size_t k = 0; k < drawn.size(); ++k)
        FillVertex(view, k, mesh, *drawn[k], options, textured, ramp);
    if (!view.flat) {
        view.indices.assign(mesh.triangles.begin(), mesh.triangles.end());
        return view;
    }
    view.indices.resize(drawn.size());
    for (std::size_t k = 0; k < drawn.size(); k += 3) {
        for (std::size_t a = 0; a < 3; ++a) view.indices[k + a] = static_cast<uint32_t>(k + a);
        float normal[3];
        FaceNormal(&view.positions[3 * k], &view.positions[3 * k + 3], &view.positions[3 * k + 6],
                   normal);
        for (std::size_t corner = 0; corner < 3; ++corner)
            for (std::size_t a = 0; a < 3; ++a) view.normals[3 * (k + corner) + a] = normal[a];
    }
    return view;
}

}  // namespace

int32_t CoarseStep(const PreparedMesh& mesh, int64_t maxTriangles) {
    if (mesh.listed) return 1;  // a simplified mesh is drawn whole
    int32_t step = 1;
    const auto cells = [&mesh](int32_t s) {
        const int64_t cols = static_cast<int64_t>(DrawnLines(mesh.outCols, s).size());
        const int64_t rows = static_cast<int64_t>(DrawnLines(mesh.outRows, s).size());
        return 2 * std::max<int64_t>(cols - 1, 0) * std::max<int64_t>(rows - 1, 0);
    };
    while (cells(step) > maxTriangles && step < std::max(mesh.outCols, mesh.outRows) - 1) ++step;
    return step;
}

ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step) {
    if (mesh.listed) return ListedViewMesh(mesh, options, textured);
    ViewMesh view;
    view.flat = !options.writeNormals;
    if (mesh.outCols < 2 || mesh.outRows < 2 || mesh.Empty()) return view;
    step = std::max(step, 1);
    const std::vector<int32_t> rows = DrawnLines(mesh.outRows, step);
    const std::vector<int32_t> cols = DrawnLines(mesh.outCols, step);
    const auto drawnCols = static_cast<std::size_t>(cols.size());
    const auto drawnRows = static_cast<std::size_t>(rows.size());
    view.drawnCols = static_cast<int32_t>(drawnCols);
    view.drawnRows = static_cast<int32_t>(drawnRows);
    const std::size_t points = drawnCols * drawnRows;
    const std::size_t copies = view.flat ? 2 : 1;
    const std::size_t vertices = points * copies;

    // The drawn points, the tint spread over their land's heights (the sea keeps the ramp's
    // sea colour).
    std::vector<const GridVertex*> drawn;
    drawn.reserve(points);
    for (int32_t r : rows)
        for (int32_t c : cols) drawn.push_back(&mesh.Vertex(r, c));
    const ColourRamp ramp = textured ? ColourRamp() : TintRamp(drawn);

    view.positions.resize(vertices * 3);
    view.normals.resize(vertices * 3);
    view.colours.resize(vertices * 3);
    if (textured) view.texCoords.resize(vertices * 2);
    view.box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    view.box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::size_t k = 0;
    for (const GridVertex* v : drawn)
        for (std::size_t copy = 0; copy < copies; ++copy, ++k)
            FillVertex(view, k, mesh, *v, options, textured, ramp);

    // The cells of the drawn grid, their triangles as Triangles.h orders and winds them.
    const bool keepAll = mesh.land.empty();
    view.indices.reserve((drawnRows - 1) * (drawnCols - 1) * 6);
    const auto land = [&](std::size_t point) {
        const std::size_t r = point / drawnCols;
        const std::size_t c = point % drawnCols;
        return IsLand(mesh.Vertex(rows[r], cols[c]));
    };
    for (std::size_t r = 1; r < drawnRows; ++r) {
        for (std::size_t c = 1; c < drawnCols; ++c) {
            const std::size_t topLeft = (r - 1) * drawnCols + c - 1;
            const std::size_t bottomLeft = r * drawnCols + c - 1;
            const std::size_t topRight = topLeft + 1;
            const std::size_t bottomRight = bottomLeft + 1;
            const std::size_t first[3] = {topLeft, bottomLeft, topRight};
            const std::size_t second[3] = {topRight, bottomLeft, bottomRight};
            for (const std::size_t* t : {first, second}) {
                if (!keepAll && !land(t[0]) && !land(t[1]) && !land(t[2])) continue;
                if (!view.flat) {
                    for (int a = 0; a < 3; ++a) view.indices.push_back(static_cast<uint32_t>(t[a]));
                    continue;
                }
                // The first triangle ends on the first copy of its north-west corner (turned,
                // which keeps its winding), the second on the second copy of its south-east one.
                uint32_t corners[3];
                if (t == first) {
                    corners[0] = static_cast<uint32_t>(2 * bottomLeft);
                    corners[1] = static_cast<uint32_t>(2 * topRight);
                    corners[2] = static_cast<uint32_t>(2 * topLeft);
                } else {
                    corners[0] = static_cast<uint32_t>(2 * topRight + 1);
                    corners[1] = static_cast<uint32_t>(2 * bottomLeft + 1);
                    corners[2] = static_cast<uint32_t>(2 * bottomRight + 1);
                }
                FaceNormal(&view.positions[3 * corners[0]], &view.positions[3 * corners[1]],
                           &view.positions[3 * corners[2]], &view.normals[3 * corners[2]]);
                for (uint32_t corner : corners) view.indices.push_back(corner);
            }
        }
    }
    return view;
}
