#include "StlWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "LittleEndian.h"
#include "PieceEncoding.h"

namespace {

using Point = std::array<float, 3>;

constexpr std::size_t kFacetBytes = 50;

// One facet: the unit normal of a, b, c (counter-clockwise seen from outside), the three
// corners and a zero attribute word. The normal comes from the very floats written, so a
// reader that recomputes it finds the same direction.
void PutFacet(OutputBuffer& out, const Point& a, const Point& b, const Point& c) {
    const double ux = static_cast<double>(b[0]) - a[0], uy = static_cast<double>(b[1]) - a[1],
                 uz = static_cast<double>(b[2]) - a[2];
    const double vx = static_cast<double>(c[0]) - a[0], vy = static_cast<double>(c[1]) - a[1],
                 vz = static_cast<double>(c[2]) - a[2];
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
        p = PutF32(p, (*corner)[0]);
        p = PutF32(p, (*corner)[1]);
        p = PutF32(p, (*corner)[2]);
    }
    p[0] = 0;
    p[1] = 0;
    out.Commit(p + 2);
}

void PutHeader(OutputBuffer& out, int64_t facets) {
    char* header = out.Reserve(84);
    std::memset(header, ' ', 80);
    static const char kHeader[] = "tarnquil " TARNQUIL_VERSION " terrain solid, millimetres";
    std::memcpy(header, kHeader, sizeof kHeader - 1);
    out.Commit(PutU32(header + 80, static_cast<uint32_t>(facets)));
}

// The rectangle's solid laid out whole, one tile, and its frame.
struct WholeSolid {
    SolidLayout layout;
    SolidFrame frame;
};

Result<WholeSolid> LayOutWholeSolid(const PreparedMesh& mesh, const PrintOptions& print) {
    Result<SolidLayout> layout = LayOutSolid(mesh, false, SolidTiling{});
    if (!layout) return layout.Failure();
    PrintOptions whole = print;
    whole.tileCols = whole.tileRows = 1;
    Result<SolidFrame> frame = MakeSolidFrame(mesh, layout.Value(), whole);
    if (!frame) return frame.Failure();
    return WholeSolid{std::move(layout.Value()), std::move(frame.Value())};
}

}  // namespace

void WriteStlTile(OutputBuffer& out, const PreparedMesh& mesh, const SolidLayout& layout,
                  const SolidFrame& frame, const SolidTile& tile) {
    PutHeader(out, tile.Facets());
    const auto put = [](OutputBuffer& to) {
        return [&to](const Point& a, const Point& b, const Point& c) { PutFacet(to, a, b, c); };
    };
    if (tile.topKind != SolidTop::GridCells) {
        ForEachPlacedFacet(
            mesh, layout, frame, tile, [&out] { return out.Failed(); }, put(out));
        return;
    }
    // A uniform surface in pieces of cell rows encoded on the buffer's threads (each piece
    // places its own first row of points), then the walls and the bottom on this one: the
    // 999 x 999 mesh file's 100 MB solid in 108 ms instead of 124 ms on two processors (cp of
    // the file 74 ms; hyperfine, 30 runs each side by side).
    const SolidPlacer place(mesh, layout, frame, tile);
    const int64_t firstRow = tile.firstRow + 1, endRow = tile.lastRow + 1;
    const std::size_t rowBytes =
        2 * kFacetBytes * static_cast<std::size_t>(std::max(tile.lastCol - tile.firstCol, 1));
    const int64_t rowsPerPiece = std::max<int64_t>(1, static_cast<int64_t>(kPieceBytes / rowBytes));
    const int64_t pieces = (endRow - firstRow + rowsPerPiece - 1) / rowsPerPiece;
    EncodeInPieces(out, pieces, [&]() -> PieceEncode {
        return [&](int64_t piece, OutputBuffer& to) {
            const int64_t from = firstRow + piece * rowsPerPiece;
            ForEachPlacedCellFacet(
                mesh, layout, place, tile, from, std::min(endRow, from + rowsPerPiece),
                [] { return false; }, put(to));
        };
    });
    if (out.Failed()) return;
    ForEachClosingFacet(
        tile, [&out] { return out.Failed(); },
        [&](SolidPoint a, SolidPoint b, SolidPoint c) {
            PutFacet(out, place(a), place(b), place(c));
        });
}

Fault WriteStlDocument(OutputBuffer& out, const PreparedMesh& mesh, const PrintOptions& print) {
    const Result<WholeSolid> solid = LayOutWholeSolid(mesh, print);
    if (!solid) return solid.Failure();
    WriteStlTile(out, mesh, solid->layout, solid->frame, solid->layout.tiles.front());
    return {};
}

Result<StlSolidSize> MeasureStlSolid(const PreparedMesh& mesh, const PrintOptions& print) {
    const Result<WholeSolid> solid = LayOutWholeSolid(mesh, print);
    if (!solid) return solid.Failure();
    const SolidBox box =
        MeasureSolidTile(mesh, solid->layout, solid->frame, solid->layout.tiles.front());
    StlSolidSize size;
    size.widthMm = static_cast<float>(box.Width());
    size.depthMm = static_cast<float>(box.Depth());
    size.heightMm = box.top;
    return size;
}
