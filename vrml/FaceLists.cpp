#include "FaceLists.h"

#include <algorithm>
#include <cstring>

#include "NumberFormat.h"
#include "PieceEncoding.h"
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

// Cell rows per piece: two triangles a cell of about 2 + 3 * 7 + 3 + 2 + 2 bytes each, so that
// a piece makes about kPieceBytes.
int64_t CellRowsPerPiece(int64_t outCols) {
    constexpr int64_t kCellBytes = 2 * 30;
    return std::max<int64_t>(1, static_cast<int64_t>(kPieceBytes) / (kCellBytes * outCols));
}

// Calls writeRows(firstRow, endRow, out) for runs of cell rows [1, outRows) in pieces.
template <typename WriteRows>
void WriteCellRows(OutputBuffer& out, int64_t outCols, int64_t outRows, WriteRows writeRows) {
    const int64_t rowsPerPiece = CellRowsPerPiece(outCols);
    const int64_t cellRows = outRows - 1;
    const int64_t pieces = (cellRows + rowsPerPiece - 1) / rowsPerPiece;
    EncodeInPieces(out, pieces, [&]() -> PieceEncode {
        return [&writeRows, rowsPerPiece, outRows](int64_t piece, OutputBuffer& pieceOut) {
            const int64_t firstRow = 1 + piece * rowsPerPiece;
            writeRows(firstRow, std::min(outRows, firstRow + rowsPerPiece), pieceOut);
        };
    });
}

}  // namespace

void WriteAllFaces(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (outCols <= 1 || outRows <= 1) return;
    WriteCellRows(out, outCols, outRows, [=](int64_t firstRow, int64_t endRow, OutputBuffer& o) {
        CellCorners corners;
        for (int64_t r = firstRow; r < endRow; ++r) {
            if (o.Failed()) return;
            corners.StartRow(r, outCols);
            for (int64_t c = 1; c < outCols; ++c) {
                char* p = o.Reserve(2 * kTriangleRoom);
                p = FormatTriangle(p, corners.topLeft, corners.bottomLeft, corners.topRight);
                std::memcpy(p, ",\n", 2);
                p = FormatTriangle(p + 2, corners.topRight, corners.bottomLeft,
                                   corners.bottomRight);
                std::memcpy(p, ",\n", 2);
                const bool lastCell = r == outRows - 1 && c == outCols - 1;
                if (lastCell) {
                    p[0] = '\n';
                    o.Commit(p + 1);
                } else {
                    o.Commit(p + 2);
                }
                corners.Advance();
            }
        }
    });
}

void WriteLandFaces(OutputBuffer& out, const PreparedMesh& mesh) {
    const int64_t outCols = mesh.outCols;
    const int64_t outRows = mesh.outRows;
    // Every triangle but the first kept one is preceded by ",\n": the first is found before
    // the pieces are shared out, so that each piece knows whether it holds it. A cell is
    // numbered (r - 1) * (outCols - 1) + c - 1, row by row.
    int64_t firstCell = -1;
    for (int64_t r = 1; r < outRows && firstCell < 0; ++r) {
        for (int64_t c = 1; c < outCols; ++c) {
            if (Keeps(mesh, CellTriangle(outCols, r, c, false)) ||
                Keeps(mesh, CellTriangle(outCols, r, c, true))) {
                firstCell = (r - 1) * (outCols - 1) + c - 1;
                break;
            }
        }
    }
    if (firstCell >= 0) {
        WriteCellRows(
            out, outCols, outRows, [&](int64_t firstRow, int64_t endRow, OutputBuffer& o) {
                CellCorners corners;
                bool first = (firstRow - 1) * (outCols - 1) <= firstCell;
                auto writeTriangle = [&o, &first](const DecimalCounter& a, const DecimalCounter& b,
                                                  const DecimalCounter& c) {
                    char* p = o.Reserve(kTriangleRoom);
                    if (!first) {
                        std::memcpy(p, ",\n", 2);
                        p += 2;
                    }
                    first = false;
                    o.Commit(FormatTriangle(p, a, b, c));
                };
                for (int64_t r = firstRow; r < endRow; ++r) {
                    if (o.Failed()) return;
                    corners.StartRow(r, outCols);
                    for (int64_t c = 1; c < outCols; ++c) {
                        if (Keeps(mesh, CellTriangle(outCols, r, c, false))) {
                            writeTriangle(corners.topLeft, corners.bottomLeft, corners.topRight);
                        }
                        if (Keeps(mesh, CellTriangle(outCols, r, c, true))) {
                            writeTriangle(corners.topRight, corners.bottomLeft,
                                          corners.bottomRight);
                        }
                        corners.Advance();
                    }
                }
            });
    }
    out.Append("\n");
}
