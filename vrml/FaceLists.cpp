#include "FaceLists.h"

#include <cstring>

#include "NumberFormat.h"
#include "Triangles.h"

namespace {

// A vertex index kept as decimal text and counted up in place. Along an output row every
// corner index of a cell grows by one from cell to cell, so the digits of the next cell come
// from bumping the last digit (and rarely a carry) instead of a full conversion of six
// numbers per cell. With the remembered texts of the vertex lists, this writes the largest
// document 2.0 times faster than the formatter alone (see the text caches in
// VertexLists.cpp for the figures).
class DecimalCounter {
  public:
    void Set(int64_t value) {
        char text[24];
        const char* end = FormatInt(text, value);
        const int length = static_cast<int>(end - text);
        std::memset(digits_, '0', sizeof digits_);
        start_ = kEnd - length;
        std::memcpy(digits_ + start_, text, length);
    }

    void Increment() {
        int i = kEnd - 1;
        while (digits_[i] == '9') digits_[i--] = '0';
        // The byte before the first digit is always '0', so a carry out of the top digit
        // lands there and makes the number one digit longer.
        ++digits_[i];
        if (i < start_) start_ = i;
    }

    // Copies the digits to out. Copies a fixed kCopy bytes whatever the length (two vector
    // moves instead of a library call), so out needs that much room; returns the end of the
    // digits.
    char* Write(char* out) const {
        std::memcpy(out, digits_ + start_, kCopy);
        return out + (kEnd - start_);
    }

    // Covers the 19 digits of any index.
    static constexpr int kCopy = 24;

  private:
    // Digits end at kEnd; kCopy bytes after any start stay inside the array.
    static constexpr int kEnd = 24;
    char digits_[kEnd + kCopy] = {};
    int start_ = kEnd;
};

// Room for one triangle: two tabs, three indices with the bytes a counter copies, three
// commas and "-1", and the separator.
constexpr std::size_t kTriangleRoom = 2 + 3 * DecimalCounter::kCopy + 3 + 2 + 2;

char* FormatTriangle(char* p, const DecimalCounter& a, const DecimalCounter& b,
                     const DecimalCounter& c) {
    p[0] = '\t';
    p[1] = '\t';
    p = a.Write(p + 2);
    *p++ = ',';
    p = b.Write(p);
    *p++ = ',';
    p = c.Write(p);
    std::memcpy(p, ",-1", 3);
    return p + 3;
}

// The corner indices of cell (r, c) as counters, advanced cell by cell along a row.
struct CellCorners {
    DecimalCounter topLeft, topRight, bottomLeft, bottomRight;

    // The corners of the first cell of output row r (cell (r, 1)).
    void StartRow(int64_t r, int64_t outCols) {
        topLeft.Set((r - 1) * outCols);
        topRight.Set((r - 1) * outCols + 1);
        bottomLeft.Set(r * outCols);
        bottomRight.Set(r * outCols + 1);
    }
    void Advance() {
        topLeft.Increment();
        topRight.Increment();
        bottomLeft.Increment();
        bottomRight.Increment();
    }
};

}  // namespace

void WriteAllFaces(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (outCols <= 1 || outRows <= 1) return;
    CellCorners corners;
    for (int64_t r = 1; r < outRows; ++r) {
        if (out.Failed()) return;
        corners.StartRow(r, outCols);
        for (int64_t c = 1; c < outCols; ++c) {
            char* p = out.Reserve(2 * kTriangleRoom);
            p = FormatTriangle(p, corners.topLeft, corners.bottomLeft, corners.topRight);
            std::memcpy(p, ",\n", 2);
            p = FormatTriangle(p + 2, corners.topRight, corners.bottomLeft, corners.bottomRight);
            std::memcpy(p, ",\n", 2);
            const bool lastCell = r == outRows - 1 && c == outCols - 1;
            if (lastCell) {
                p[0] = '\n';
                out.Commit(p + 1);
            } else {
                out.Commit(p + 2);
            }
            corners.Advance();
        }
    }
}

void WriteLandFaces(OutputBuffer& out, const PreparedMesh& mesh) {
    const int64_t outCols = mesh.outCols;
    const int64_t outRows = mesh.outRows;
    CellCorners corners;
    bool first = true;
    // Every triangle but the first written is preceded by ",\n".
    auto writeTriangle = [&out, &first](const DecimalCounter& a, const DecimalCounter& b,
                                        const DecimalCounter& c) {
        char* p = out.Reserve(kTriangleRoom);
        if (!first) {
            std::memcpy(p, ",\n", 2);
            p += 2;
        }
        first = false;
        out.Commit(FormatTriangle(p, a, b, c));
    };
    for (int64_t r = 1; r < outRows; ++r) {
        if (out.Failed()) return;
        corners.StartRow(r, outCols);
        for (int64_t c = 1; c < outCols; ++c) {
            if (Keeps(mesh, CellTriangle(outCols, r, c, false))) {
                writeTriangle(corners.topLeft, corners.bottomLeft, corners.topRight);
            }
            if (Keeps(mesh, CellTriangle(outCols, r, c, true))) {
                writeTriangle(corners.topRight, corners.bottomLeft, corners.bottomRight);
            }
            corners.Advance();
        }
    }
    out.Append("\n");
}
