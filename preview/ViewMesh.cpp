#include "ViewMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "ColourRamp.h"
#include "Triangles.h"
#include "WithoutDataColour.h"

namespace {

// Drawn cells a block holds across and down: few enough blocks that testing them costs nothing
// (256 at 1000 x 1000 points), small enough that a view brought near leaves most of them out.
constexpr std::size_t kBlockCells = 64;

// The output rows (or columns) drawn at step: 0, step, 2 step, ... and the last.
std::vector<int32_t> DrawnLines(int32_t count, int32_t step) {
    std::vector<int32_t> lines;
    for (int32_t k = 0; k < count; k += step) lines.push_back(k);
    if (count > 0 && lines.back() != count - 1) lines.push_back(count - 1);
    return lines;
}

// The cross product (b - a) x (c - a): the facet's normal at twice its area.
std::array<double, 3> FaceCross(const float* a, const float* b, const float* c) {
    const double ux = static_cast<double>(b[0]) - a[0];
    const double uy = static_cast<double>(b[1]) - a[1];
    const double uz = static_cast<double>(b[2]) - a[2];
    const double vx = static_cast<double>(c[0]) - a[0];
    const double vy = static_cast<double>(c[1]) - a[1];
    const double vz = static_cast<double>(c[2]) - a[2];
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

void FaceNormal(const float* a, const float* b, const float* c, float* normal) {
    const auto [nx, ny, nz] = FaceCross(a, b, c);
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

Rgb Tint(const PreparedMesh& mesh, const GridVertex& v, bool textured, const ViewPaint& paint) {
    if (textured) return Rgb{255, 255, 255};
    switch (paint.kind) {
        case ViewPaint::Kind::Plain:
            return paint.plain;
        case ViewPaint::Kind::RampTexels: {
            if (paint.texels.empty()) return paint.plain;
            // The texel the glb's clamped sampler shows at the vertex's height tint t.
            const double n = static_cast<double>(paint.texels.size());
            const double t = mesh.tint.At(v.y);
            const double k = std::clamp(std::floor(t * n), 0.0, n - 1.0);
            return paint.texels[static_cast<std::size_t>(std::isfinite(k) ? k : 0.0)];
        }
        case ViewPaint::Kind::HeightTint:
            break;
    }
    return RampColour(paint.tint, static_cast<double>(v.y) * 1000.0);
}

// A number in [0, 1) made from a drawn triangle's place, the same at every call: a 32-bit hash,
// so that neighbouring triangles pick unrelated numbers.
double PickNumber(uint32_t r, uint32_t c, bool first) {
    uint32_t h = r * 0x9E3779B1u ^ (c + 0x7F4A7C15u) * 0x85EBCA77u ^ (first ? 0x27D4EB2Fu : 0u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967296.0;
}

// One of the file's facets under a drawn triangle: its normal at twice its area, and how much
// of it the eye sees (its area across the line of sight, 0 when it turns its other side to
// the eye).
struct SeenFacet {
    std::array<double, 3> cross;
    double seen;
};

// Fills drawn vertex k of view from v of mesh (one of its vertices): its place, its own
// normal, its tint (white when textured; kWithoutDataColour for a point without data) and its
// texture coordinates as the file writes them.
void FillVertex(ViewMesh& view, std::size_t k, const PreparedMesh& mesh, const GridVertex& v,
                const OutputOptions& options, bool textured, const ViewPaint& paint) {
    const std::array<double, 3> point = mesh.ModelPoint(v);
    const std::array<double, 3> normal = PreparedMesh::ModelNormal(v);
    // A point without data in its own colour, whatever colours the rest: v is one of mesh's.
    const bool withoutData = mesh.WithoutData(static_cast<std::size_t>(&v - mesh.vertices.data()));
    const Rgb colour = withoutData ? kWithoutDataColour : Tint(mesh, v, textured, paint);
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
ViewMesh ListedViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                        const ViewPaint& paint) {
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
    view.positions.resize(drawn.size() * 3);
    view.normals.resize(drawn.size() * 3);
    view.colours.resize(drawn.size() * 3);
    if (textured) view.texCoords.resize(drawn.size() * 2);
    for (std::size_t k = 0; k < drawn.size(); ++k)
        FillVertex(view, k, mesh, *drawn[k], options, textured, paint);
    if (!view.flat) {
        view.indices.assign(mesh.triangles.begin(), mesh.triangles.end());
        view.blocks.push_back(ViewBlock{0, view.indices.size(), view.box});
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
    view.blocks.push_back(ViewBlock{0, view.indices.size(), view.box});
    return view;
}

}  // namespace

void ShadeAsSeenFrom(ViewMesh& view, const PreparedMesh& mesh, const std::array<double, 3>& eye) {
    if (!view.flat || view.step <= 1 || mesh.listed || view.Empty()) return;
    const std::vector<int32_t> rows = DrawnLines(mesh.outRows, view.step);
    const std::vector<int32_t> cols = DrawnLines(mesh.outCols, view.step);
    const auto drawnCols = static_cast<std::size_t>(view.drawnCols);
    if (rows.size() != static_cast<std::size_t>(view.drawnRows) || cols.size() != drawnCols)
        return;  // not a level of this mesh
    const auto outCols = static_cast<std::size_t>(mesh.outCols);
    // The points of the output rows of one band of drawn cells, as the view draws them.
    std::vector<float> band;
    std::vector<SeenFacet> halves[2];
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const int32_t r0 = rows[r - 1];
        const int32_t bandRows = rows[r] - r0 + 1;
        band.resize(static_cast<std::size_t>(bandRows) * outCols * 3);
        for (int32_t i = 0; i < bandRows; ++i) {
            for (std::size_t c = 0; c < outCols; ++c) {
                const std::array<double, 3> p =
                    mesh.ModelPoint(mesh.Vertex(r0 + i, static_cast<int32_t>(c)));
                float* point = &band[(static_cast<std::size_t>(i) * outCols + c) * 3];
                for (int axis = 0; axis < 3; ++axis) point[axis] = static_cast<float>(p[axis]);
            }
        }
        const auto at = [&](int32_t i, int32_t j) {
            return &band[(static_cast<std::size_t>(i - r0) * outCols +
                          static_cast<std::size_t>(j)) *
                         3];
        };
        for (std::size_t c = 1; c < drawnCols; ++c) {
            const int32_t c0 = cols[c - 1];
            const double down = rows[r] - r0;
            const double across = cols[c] - c0;
            // The line of sight to the drawn cell, which hardly turns across it; the eye sees
            // a facet's upper side where it stands above the cell, its lower side below.
            const float* corner = at(r0, c0);
            double to[3] = {eye[0] - corner[0], eye[1] - corner[1], eye[2] - corner[2]};
            const double side = to[1] >= 0.0 ? 1.0 : -1.0;
            for (double& part : to) part *= side;
            halves[0].clear();
            halves[1].clear();
            // Each of the file's facets in the drawn cell goes to the drawn triangle its middle
            // lies in (the first north-west of the cell's diagonal, the second south-east),
            // with its corners in the order the whole mesh's view gives them.
            const double third = 1.0 / (3.0 * down) + 1.0 / (3.0 * across);
            for (int32_t i = r0; i < rows[r]; ++i) {
                for (int32_t j = c0; j < cols[c]; ++j) {
                    const float* northWest = at(i, j);
                    const float* northEast = at(i, j + 1);
                    const float* southWest = at(i + 1, j);
                    const float* southEast = at(i + 1, j + 1);
                    const double u = (i - r0) / down + (j - c0) / across;
                    const std::array<double, 3> firstCross =
                        FaceCross(southWest, northEast, northWest);
                    const std::array<double, 3> secondCross =
                        FaceCross(northEast, southWest, southEast);
                    for (const auto& [cross, middle] : {std::pair{firstCross, u + third},
                                                        std::pair{secondCross, u + 2.0 * third}}) {
                        const double seen = cross[0] * to[0] + cross[1] * to[1] + cross[2] * to[2];
                        if (seen > 0.0) halves[middle < 1.0 ? 0 : 1].push_back({cross, seen});
                    }
                }
            }
            // The drawn triangles' last corners: the first copy of the cell's north-west point
            // and the second copy of its south-east one.
            const std::size_t last[2] = {2 * ((r - 1) * drawnCols + c - 1),
                                         2 * (r * drawnCols + c) + 1};
            for (int half = 0; half < 2; ++half) {
                const std::vector<SeenFacet>& facets = halves[half];
                double total = 0.0;
                for (const SeenFacet& facet : facets) total += facet.seen;
                if (!(total > 0.0)) continue;  // none faces the eye: the triangle's own facet
                double pick =
                    PickNumber(static_cast<uint32_t>(r), static_cast<uint32_t>(c), half == 0) *
                    total;
                std::size_t k = 0;
                while (k + 1 < facets.size() && pick >= facets[k].seen) pick -= facets[k++].seen;
                const std::array<double, 3>& n = facets[k].cross;
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                if (!(length > 0.0) || !std::isfinite(length)) continue;
                for (int axis = 0; axis < 3; ++axis)
                    view.normals[3 * last[half] + static_cast<std::size_t>(axis)] =
                        static_cast<float>(n[static_cast<std::size_t>(axis)] / length);
            }
        }
    }
}

std::vector<IndexRun> VisibleRuns(const ViewMesh& view, const CameraMatrices& camera) {
    std::vector<IndexRun> runs;
    for (const ViewBlock& block : view.blocks) {
        if (!BoxInView(camera, block.box)) continue;
        if (!runs.empty() && runs.back().first + runs.back().count == block.firstIndex)
            runs.back().count += block.indexCount;
        else
            runs.push_back(IndexRun{block.firstIndex, block.indexCount});
    }
    return runs;
}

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

ColourRamp ViewTint(const PreparedMesh& mesh) {
    // The land's height range, metres (0 without land).
    double low = HUGE_VAL;
    double high = -HUGE_VAL;
    for (const GridVertex& v : mesh.vertices) {
        if (!IsLand(v)) continue;
        low = std::min(low, static_cast<double>(v.y) * 1000.0);
        high = std::max(high, static_cast<double>(v.y) * 1000.0);
    }
    if (low > high) low = high = 0.0;
    return ResolveColourRamp(DefaultColourRamp(), low, high);
}

ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step) {
    return MakeViewMesh(mesh, options, textured, step, ViewTint(mesh));
}

ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step, const ColourRamp& tint) {
    ViewPaint paint;
    paint.tint = tint;
    return MakeViewMesh(mesh, options, textured, step, paint);
}

ViewMesh MakeViewMesh(const PreparedMesh& mesh, const OutputOptions& options, bool textured,
                      int32_t step, const ViewPaint& paint) {
    if (mesh.listed) return ListedViewMesh(mesh, options, textured, paint);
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
    view.step = step;
    const std::size_t points = drawnCols * drawnRows;
    const std::size_t copies = view.flat ? 2 : 1;
    const std::size_t vertices = points * copies;

    // The drawn points (the sea keeps the tint's sea colour).
    std::vector<const GridVertex*> drawn;
    drawn.reserve(points);
    for (int32_t r : rows)
        for (int32_t c : cols) drawn.push_back(&mesh.Vertex(r, c));

    view.positions.resize(vertices * 3);
    view.normals.resize(vertices * 3);
    view.colours.resize(vertices * 3);
    if (textured) view.texCoords.resize(vertices * 2);
    view.box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    view.box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::size_t k = 0;
    for (const GridVertex* v : drawn)
        for (std::size_t copy = 0; copy < copies; ++copy, ++k)
            FillVertex(view, k, mesh, *v, options, textured, paint);

    // The cells of the drawn grid, their triangles as Triangles.h orders and winds them.
    const bool keepAll = mesh.land.empty();
    view.indices.reserve((drawnRows - 1) * (drawnCols - 1) * 6);
    const auto land = [&](std::size_t point) {
        const std::size_t r = point / drawnCols;
        const std::size_t c = point % drawnCols;
        return IsLand(mesh.Vertex(rows[r], cols[c]));
    };
    // Blocks of cells, each a run of indices with the box of its points, so that a view can
    // leave out those it does not see.
    for (std::size_t blockRow = 1; blockRow < drawnRows; blockRow += kBlockCells) {
        for (std::size_t blockCol = 1; blockCol < drawnCols; blockCol += kBlockCells) {
            ViewBlock block;
            block.firstIndex = view.indices.size();
            block.box.low = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
            block.box.high = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            const std::size_t rowEnd = std::min(blockRow + kBlockCells, drawnRows);
            const std::size_t colEnd = std::min(blockCol + kBlockCells, drawnCols);
            for (std::size_t r = blockRow - 1; r < rowEnd; ++r) {
                for (std::size_t c = blockCol - 1; c < colEnd; ++c) {
                    const float* p = &view.positions[3 * copies * (r * drawnCols + c)];
                    for (int a = 0; a < 3; ++a) {
                        block.box.low[a] = std::min(block.box.low[a], static_cast<double>(p[a]));
                        block.box.high[a] = std::max(block.box.high[a], static_cast<double>(p[a]));
                    }
                }
            }
            for (std::size_t r = blockRow; r < rowEnd; ++r) {
                for (std::size_t c = blockCol; c < colEnd; ++c) {
                    const std::size_t topLeft = (r - 1) * drawnCols + c - 1;
                    const std::size_t bottomLeft = r * drawnCols + c - 1;
                    const std::size_t topRight = topLeft + 1;
                    const std::size_t bottomRight = bottomLeft + 1;
                    const std::size_t first[3] = {topLeft, bottomLeft, topRight};
                    const std::size_t second[3] = {topRight, bottomLeft, bottomRight};
                    for (const std::size_t* t : {first, second}) {
                        if (!keepAll && !land(t[0]) && !land(t[1]) && !land(t[2])) continue;
                        if (!view.flat) {
                            for (int a = 0; a < 3; ++a)
                                view.indices.push_back(static_cast<uint32_t>(t[a]));
                            continue;
                        }
                        // The first triangle ends on the first copy of its north-west corner
                        // (turned, which keeps its winding), the second on the second copy of its
                        // south-east one.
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
            block.indexCount = view.indices.size() - block.firstIndex;
            if (block.indexCount > 0) view.blocks.push_back(block);
        }
    }
    return view;
}
