#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BlockAllocator.h"
#include "OutputOptions.h"
#include "SharedArray.h"

// value limited to the finite range of a 32-bit float (beyond it, the largest float of the
// same sign), so that every reader that keeps numbers as floats accepts what is written.
// NaN gives 0. Inline: the glb and STL encoders clamp every vertex, and a call each would cost
// them more than the clamp itself.
inline double ClampToFloatRange(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    if (std::isnan(value)) return 0.0;
    return value;
}

// One grid point as a model uses it: eight 32-bit floats in this order.
struct GridVertex {
    float x;   // position along a row, km; falls by cellSizeX / 1000 from one column to the next
    float y;   // height, km, y up; -0.001 (the grid's kNoHeightKm): the sea, or no data
    float z;   // position across the rows, km; rises by cellSizeY / 1000 from one row to the next
    float nx;  // unit surface normal
    float ny;
    float nz;
    float t;  // texture coordinate across the rows: 1 on the first row, 0 on the last
    float s;  // texture coordinate along a row: 0 on the first column, 1 on the last
};
static_assert(sizeof(GridVertex) == 8 * sizeof(float), "GridVertex is eight packed floats");

// The extremes of a mesh's vertices as stored (x, y and z, unexaggerated), worked out once when
// the vertices are set and kept with them, so that a writer or an estimate that needs a
// model's bounds reads them instead of passing over millions of vertices. Each is the value of
// the first vertex that reaches it, in the vertices' order, as a pass that only replaces on
// a strictly lower or higher value finds it.
struct VertexRange {
    bool finite = false;  // every vertex's x, y and z finite; false without vertices
    float lowX = 0, highX = 0;
    float lowY = 0, highY = 0;
    float lowZ = 0, highZ = 0;

    template <typename Vector>
    static VertexRange Of(const Vector& vertices) {
        return OfRecords(vertices.data(), vertices.size());
    }

    // The range of count records at records. Long runs are worked out in parts on every core
    // and the parts' ranges taken in order, which for finite values gives exactly what one
    // pass gives (the first of equal values is kept either way); with a value that is not
    // finite, one pass makes the whole range.
    static VertexRange OfRecords(const GridVertex* records, std::size_t count);
};

// The height-tinted texture coordinate: a point's height normalised over the whole grid, from
// 0 at its lowest point to just under 1 at its highest, (y - lo) / (hi - lo + 0.001). Every
// grid point takes part in lo and hi, not only the sampled ones, sea included.
struct HeightTint {
    double lo = 0.0;
    double scale = 1000.0;  // 1 / (hi - lo + 0.001)

    // The tint of height y (km, unexaggerated).
    double At(float y) const { return (static_cast<double>(y) - lo) * scale; }
};

// The one mesh every model format is written from: the output grid's points picked from the
// terrain grid, with everything the writers share worked out once (the height factor and its
// guard, the height tint, the light's direction, which triangles are kept). Writers only
// encode it, each in its own frame and units.
//
// The model frame, in which ModelPoint, ModelNormal and LightDirection are given: km, y up,
// x as the grid's columns run (falling eastward), z falling southward (the grid's z reversed).
//
// Its large arrays (the vertices, the land mask, a listed mesh's points and triangles) are
// shared by every copy and never changed once set (SharedArray.h): a copy for another height
// factor or tint, which is all a change of the factor needs, costs no copy of them, and a mesh
// handed to another thread is only read there.
struct PreparedMesh {
    int32_t outCols = 0;
    int32_t outRows = 0;
    // The grid row of each output row, and the grid column of each output column
    // (SamplingCursor's rule).
    std::vector<int32_t> gridRows;
    std::vector<int32_t> gridCols;
    // The grid point of each output vertex, in output order: vertex (r, c) is r * outCols + c.
    // (vertices.Summary() is their VertexRange.)
    SharedArray<GridVertex, BlockAllocator<GridVertex>, VertexRange> vertices;
    double exaggeration = 1.0;  // the factor heights are multiplied by
    double cellSizeX = 0.0;     // the grid's spacing, metres
    double cellSizeY = 0.0;
    HeightTint tint;  // the height tint of the whole grid (not only of the sampled points)
    // One byte per output vertex, 1 where it is land, when sea-only triangles are left out;
    // empty when every triangle is kept.
    SharedArray<unsigned char> land;
    // The vertices whose grid point has no data although it is not the sea (both lie at the
    // sea marker, and every file holds them alike), a bit a vertex in vertices' order: vertex
    // k at bit k % 64 of word k / 64. Empty when no vertex is such a point. The writers never
    // read it; the preview draws those points apart (WithoutData).
    SharedArray<uint64_t> noData;
    // A simplified mesh (PrepareSimplifiedMesh) lists its triangles instead of taking every
    // cell of the output grid: vertices then hold only the points the triangles use, points
    // the output index (r * outCols + c) of each, ascending, and triangles three indices into
    // vertices each, counter-clockwise seen from above, sea triangles already left out (land
    // stays empty). Vertex(r, c) does not apply to it.
    bool listed = false;
    SharedArray<uint32_t> points;
    SharedArray<uint32_t> triangles;
    // A listed mesh's largest vertical distance between a point of the output grid and its
    // surface, in metres of the model (times the factor), and the same in metres of ground
    // (before the factor; 0 when the factor is 0, which simplifies to an exact surface).
    double errorMetres = 0.0;
    double groundErrorMetres = 0.0;
    // A listed mesh whose triangle budget was spent while land points still lay under sea
    // triangles left out: those points are not in the model.
    bool landLeftOut = false;

    bool Empty() const { return vertices.empty(); }
    // Whether vertex k (an index into vertices) stands for a point without data.
    bool WithoutData(std::size_t k) const {
        return (k >> 6) < noData.size() && ((noData[k >> 6] >> (k & 63)) & 1u) != 0;
    }
    int64_t VertexCount() const { return static_cast<int64_t>(vertices.size()); }
    int32_t GridRow(int32_t r) const { return gridRows[static_cast<std::size_t>(r)]; }
    int32_t GridCol(int32_t c) const { return gridCols[static_cast<std::size_t>(c)]; }
    const GridVertex& Vertex(int32_t r, int32_t c) const {
        return vertices[static_cast<std::size_t>(r) * static_cast<std::size_t>(outCols) +
                        static_cast<std::size_t>(c)];
    }

    // A point's height times the factor, km, limited to the finite range of a 32-bit float
    // (ClampToFloatRange), so that no reader meets an infinity.
    double HeightKm(const GridVertex& v) const {
        return ClampToFloatRange(static_cast<double>(v.y) * exaggeration);
    }
    // A point in the model frame, km: x, HeightKm, -z.
    std::array<double, 3> ModelPoint(const GridVertex& v) const {
        return {static_cast<double>(v.x), HeightKm(v), -static_cast<double>(v.z)};
    }
    // A point's unit normal in the model frame, of the unexaggerated surface.
    static std::array<double, 3> ModelNormal(const GridVertex& v) {
        return {static_cast<double>(v.nx), static_cast<double>(v.ny), -static_cast<double>(v.nz)};
    }
};

// The direction the light travels in, in the model frame, from the azimuth and altitude it
// comes from (degrees): (-sin az cos alt, -sin alt, cos az cos alt), straight down at
// altitude 90. Every format's light shines this way.
std::array<double, 3> LightDirection(int32_t azimuth, int32_t altitude);
