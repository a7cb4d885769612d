#include "FaceLists.h"

#include <cstring>
#include <new>

#include "NumberFormat.h"
#include "OutputSampling.h"
#include "TerrainGrid.h"

namespace {

// Heights at or above this count as land: -0.8 m still does, -0.9 m and the sea marker
// (-0.001 km) do not. The stored float is compared as a double.
constexpr double kLandThreshold = -0.0008;

// Room for one triangle: two tabs, three indices of up to 20 bytes, three commas and "-1",
// and the separator.
constexpr std::size_t kTriangleRoom = 2 + 3 * 20 + 3 + 2 + 2;

char* FormatTriangle(char* p, int64_t a, int64_t b, int64_t c) {
    p[0] = '\t';
    p[1] = '\t';
    p = FormatInt(p + 2, a);
    *p++ = ',';
    p = FormatInt(p, b);
    *p++ = ',';
    p = FormatInt(p, c);
    std::memcpy(p, ",-1", 3);
    return p + 3;
}

}  // namespace

bool LandMask::Build(int32_t outCols, int32_t outRows) {
    bytes_.reset();
    outCols_ = outCols > 0 ? outCols : 0;
    outRows_ = outRows > 0 ? outRows : 0;
    const uint64_t count = static_cast<uint64_t>(outCols_) * static_cast<uint64_t>(outRows_);
    bytes_.reset(new (std::nothrow) unsigned char[count > 0 ? count : 1]);
    if (!bytes_) {
        outCols_ = 0;
        outRows_ = 0;
        return false;
    }
    std::memset(bytes_.get(), 0, count);
    const GridVertex* vertices = terrainGrid.vertices;
    if (vertices == nullptr || terrainGrid.cols <= 0 || terrainGrid.rows <= 0) return true;

    const int64_t cols = terrainGrid.cols;
    unsigned char* mask = bytes_.get();
    SamplingCursor rowCursor(terrainGrid.rows, outRows_);
    for (int32_t r = 0; r < outRows_; ++r) {
        const GridVertex* row = vertices + rowCursor.Next() * cols;
        SamplingCursor colCursor(terrainGrid.cols, outCols_);
        for (int32_t c = 0; c < outCols_; ++c) {
            *mask++ = static_cast<double>(row[colCursor.Next()].y) >= kLandThreshold ? 1 : 0;
        }
    }
    return true;
}

void WriteAllFaces(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (outCols <= 1 || outRows <= 1) return;
    for (int64_t r = 1; r < outRows; ++r) {
        if (out.Failed()) return;
        const int64_t above = (r - 1) * outCols;
        const int64_t below = r * outCols;
        for (int64_t c = 1; c < outCols; ++c) {
            char* p = out.Reserve(2 * kTriangleRoom);
            p = FormatTriangle(p, above + c - 1, below + c - 1, above + c);
            std::memcpy(p, ",\n", 2);
            p = FormatTriangle(p + 2, above + c, below + c - 1, below + c);
            std::memcpy(p, ",\n", 2);
            const bool lastCell = r == outRows - 1 && c == outCols - 1;
            if (lastCell) {
                p[0] = '\n';
                out.Commit(p + 1);
            } else {
                out.Commit(p + 2);
            }
        }
    }
}

void WriteLandFaces(OutputBuffer& out, const LandMask& mask) {
    const int64_t outCols = mask.outCols();
    const int64_t outRows = mask.outRows();
    bool first = true;
    for (int64_t r = 1; r < outRows; ++r) {
        if (out.Failed()) return;
        const int64_t above = (r - 1) * outCols;
        const int64_t below = r * outCols;
        for (int64_t c = 1; c < outCols; ++c) {
            const int topLeft = mask.At(above + c - 1);
            const int topRight = mask.At(above + c);
            const int bottomLeft = mask.At(below + c - 1);
            const int bottomRight = mask.At(below + c);
            if (topLeft + bottomLeft + topRight > 0) {
                char* p = out.Reserve(kTriangleRoom);
                if (!first) {
                    std::memcpy(p, ",\n", 2);
                    p += 2;
                }
                first = false;
                out.Commit(FormatTriangle(p, above + c - 1, below + c - 1, above + c));
            }
            if (topRight + bottomLeft + bottomRight > 0) {
                char* p = out.Reserve(kTriangleRoom);
                if (!first) {
                    std::memcpy(p, ",\n", 2);
                    p += 2;
                }
                first = false;
                out.Commit(FormatTriangle(p, above + c, below + c - 1, below + c));
            }
        }
    }
    out.Append("\n");
}

bool WriteLandFaces(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    LandMask mask;
    if (!mask.Build(outCols, outRows)) return false;
    WriteLandFaces(out, mask);
    return true;
}
