#include "VertexLists.h"

#include <cstring>

#include "NumberFormat.h"
#include "OutputSampling.h"
#include "TerrainGrid.h"

namespace {

bool HasOutput(int32_t outCols, int32_t outRows) {
    return outCols > 0 && outRows > 0 && terrainGrid.vertices != nullptr && terrainGrid.cols > 0 &&
           terrainGrid.rows > 0;
}

// Room for the longest element: two tabs, three numbers of any magnitude, two blanks and the
// separator.
constexpr std::size_t kElementRoom = 2 + 3 * kMaxFixedLength + 2 + 2;
static_assert(kElementRoom <= OutputBuffer::kMaxReserve, "an element fits one reservation");

// Calls writeElement(p, vertex) for every output vertex in output order, each time with room
// for one element, and writes the separators. The row offset is formed once per output row
// and the column cursor restarts on every row, exactly as the land mask samples.
template <typename WriteElement>
void ForEachOutputVertex(OutputBuffer& out, int32_t outCols, int32_t outRows,
                         WriteElement writeElement) {
    const GridVertex* vertices = terrainGrid.vertices;
    const int64_t cols = terrainGrid.cols;
    SamplingCursor rowCursor(terrainGrid.rows, outRows);
    for (int32_t r = 0; r < outRows; ++r) {
        // A failed write drops everything after it; stop formatting for nothing.
        if (out.Failed()) return;
        const GridVertex* row = vertices + rowCursor.Next() * cols;
        SamplingCursor colCursor(terrainGrid.cols, outCols);
        const bool lastRow = r == outRows - 1;
        for (int32_t c = 0; c < outCols; ++c) {
            char* p = out.Reserve(kElementRoom);
            p[0] = '\t';
            p[1] = '\t';
            p = writeElement(p + 2, row[colCursor.Next()]);
            // A two-byte store of ",\n" always, then step back over the comma on the very
            // last element: no branch on the common path.
            std::memcpy(p, ",\n", 2);
            if (lastRow && c == outCols - 1) {
                p[0] = '\n';
                out.Commit(p + 1);
            } else {
                out.Commit(p + 2);
            }
        }
    }
}

}  // namespace

void WritePointList(OutputBuffer& out, int32_t outCols, int32_t outRows, double exaggeration) {
    if (!HasOutput(outCols, outRows)) return;
    ForEachOutputVertex(out, outCols, outRows, [exaggeration](char* p, const GridVertex& v) {
        p = FormatFixed(p, v.x, 9, 6);
        *p++ = ' ';
        p = FormatFixed(p, static_cast<double>(v.y) * exaggeration, 9, 6);
        *p++ = ' ';
        return FormatFixed(p, -static_cast<double>(v.z), 9, 6);
    });
}

void WriteTextureCoordinateList(OutputBuffer& out, int32_t outCols, int32_t outRows,
                                bool hypsometric) {
    if (!HasOutput(outCols, outRows)) return;
    if (!hypsometric) {
        ForEachOutputVertex(out, outCols, outRows, [](char* p, const GridVertex& v) {
            p = FormatFixed(p, v.s, 8, 6);
            *p++ = ' ';
            return FormatFixed(p, v.t, 8, 6);
        });
        return;
    }
    // The range covers every grid vertex, not only the sampled ones.
    const GridVertex* vertices = terrainGrid.vertices;
    const int64_t count = static_cast<int64_t>(terrainGrid.cols) * terrainGrid.rows;
    double lo = vertices[0].y;
    double hi = lo;
    for (int64_t k = 0; k < count; ++k) {
        const double y = vertices[k].y;
        if (y > hi) hi = y;
        if (y < lo) lo = y;
    }
    const double a = 1.0 / (hi - lo + 0.001);
    ForEachOutputVertex(out, outCols, outRows, [lo, a](char* p, const GridVertex& v) {
        p = FormatFixed(p, v.s, 8, 6);
        *p++ = ' ';
        return FormatFixed(p, (static_cast<double>(v.y) - lo) * a, 8, 6);
    });
}

void WriteNormalList(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (!HasOutput(outCols, outRows)) return;
    ForEachOutputVertex(out, outCols, outRows, [](char* p, const GridVertex& v) {
        p = FormatFixed(p, v.nx, 5, 6);
        *p++ = ' ';
        p = FormatFixed(p, v.ny, 5, 6);
        *p++ = ' ';
        return FormatFixed(p, -static_cast<double>(v.nz), 5, 6);
    });
}
