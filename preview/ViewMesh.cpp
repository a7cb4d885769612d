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

}  // namespace

int32_t CoarseStep(const PreparedMesh& mesh, int64_t maxTriangles) {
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

    // The land's height range, metres, for the tint; the sea keeps the ramp's sea colour.
    ColourRamp ramp;
    if (!textured) {
        double low = HUGE_VAL;
        double high = -HUGE_VAL;
        for (int32_t r : rows) {
            for (int32_t c : cols) {
                const GridVertex& v = mesh.Vertex(r, c);
                if (!IsLand(v)) continue;
                low = std::min(low, static_cast<double>(v.y) * 1000.0);
                high = std::max(high, static_cast<double>(v.y) * 1000.0);
            }
        }
        if (low > high) low = high = 0.0;
        ramp = ResolveColourRamp(DefaultColourRamp(), low, high);
    }

    view.positions.resize(vertices * 3);
    view.normals.resize(vertices * 3);
    view.colours.resize(vertices * 3);
    if (textured) view.texCoords.resize(vertices * 2);
    ModelBox& box = view.box;
    box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::size_t k = 0;
    for (int32_t r : rows) {
        for (int32_t c : cols) {
            const GridVertex& v = mesh.Vertex(r, c);
            const std::array<double, 3> point = mesh.ModelPoint(v);
            const std::array<double, 3> normal = PreparedMesh::ModelNormal(v);
            Rgb colour{255, 255, 255};
            if (!textured) colour = RampColour(ramp, static_cast<double>(v.y) * 1000.0);
            const double t = options.hypsometric ? mesh.tint.At(v.y) : static_cast<double>(v.t);
            for (std::size_t copy = 0; copy < copies; ++copy, ++k) {
                for (int a = 0; a < 3; ++a) {
                    view.positions[3 * k + a] = static_cast<float>(point[a]);
                    view.normals[3 * k + a] = static_cast<float>(normal[a]);
                }
                view.colours[3 * k] = colour.r;
                view.colours[3 * k + 1] = colour.g;
                view.colours[3 * k + 2] = colour.b;
                if (textured) {
                    view.texCoords[2 * k] = v.s;
                    view.texCoords[2 * k + 1] = static_cast<float>(t);
                }
            }
            for (int a = 0; a < 3; ++a) {
                box.low[a] = std::min(box.low[a], point[a]);
                box.high[a] = std::max(box.high[a], point[a]);
            }
        }
    }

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
