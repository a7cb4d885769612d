#include "VertexLists.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "NumberFormat.h"
#include "PieceEncoding.h"

namespace {

// Room for the longest element: two tabs, three numbers of any magnitude, two blanks and the
// separator.
constexpr std::size_t kElementRoom = 2 + 3 * kMaxFixedLength + 2 + 2;
static_assert(kElementRoom <= OutputBuffer::kMaxReserve, "an element fits one reservation");

// Calls writeElement(p, vertex, c) for every output vertex of rows [firstRow, endRow) in the
// sampled mesh's order (c is the output column), each time with room for one element, and
// writes the separators. The row is found once per output row.
template <typename WriteElement>
void WriteRows(OutputBuffer& out, const PreparedMesh& mesh, int32_t firstRow, int32_t endRow,
               WriteElement& writeElement) {
    const int32_t outCols = mesh.outCols;
    const int32_t outRows = mesh.outRows;
    const GridVertex* vertex = mesh.vertices.data() + static_cast<std::size_t>(firstRow) *
                                                          static_cast<std::size_t>(outCols);
    for (int32_t r = firstRow; r < endRow; ++r) {
        // A failed write drops everything after it; stop formatting for nothing.
        if (out.Failed()) return;
        const bool lastRow = r == outRows - 1;
        for (int32_t c = 0; c < outCols; ++c, ++vertex) {
            char* p = out.Reserve(kElementRoom);
            p[0] = '\t';
            p[1] = '\t';
            p = writeElement(p + 2, *vertex, c);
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

// Writes one element per output vertex, in order, through the element writers that
// makeWriter() gives (one for each thread the list is shared among: each keeps its own text
// caches). A piece is a run of rows of about kPieceBytes, for elements of about elementBytes.
template <typename MakeWriter>
void WriteList(OutputBuffer& out, const PreparedMesh& mesh, std::size_t elementBytes,
               MakeWriter makeWriter) {
    if (mesh.Empty()) return;
    const int64_t rowBytes =
        static_cast<int64_t>(mesh.outCols) * static_cast<int64_t>(elementBytes);
    const int32_t rowsPerPiece = static_cast<int32_t>(
        std::max<int64_t>(1, static_cast<int64_t>(kPieceBytes) / std::max<int64_t>(rowBytes, 1)));
    const int32_t outRows = mesh.outRows;
    const int64_t pieces = (outRows + static_cast<int64_t>(rowsPerPiece) - 1) / rowsPerPiece;
    EncodeInPieces(out, pieces, [&]() -> PieceEncode {
        // Shared, as a PieceEncode must be copyable; only its own thread uses it.
        auto writer = std::make_shared<decltype(makeWriter())>(makeWriter());
        return [&mesh, writer, rowsPerPiece, outRows](int64_t piece, OutputBuffer& pieceOut) {
            const int32_t firstRow = static_cast<int32_t>(piece * rowsPerPiece);
            const int32_t endRow = static_cast<int32_t>(
                std::min<int64_t>(outRows, static_cast<int64_t>(firstRow) + rowsPerPiece));
            WriteRows(pieceOut, mesh, firstRow, endRow, *writer);
        };
    });
}

// The lists repeat values: x and s are the same down every output column, z and t along every
// output row. Remembering the text of such a value and copying it when the same bits come
// again skips its formatting. Values scattered over the grid (heights, normals) are
// formatted afresh: with the inline formatter (FormatFixedSix) a miss in a cache of their
// texts costs more than a formatting, and rough ground misses most of the time. With the
// counted face indices the largest document (999 x 999, every list) takes 72.5 ms of CPU
// time on one thread against 151 ms with the formatter alone, 2.1 times faster, and 113 ms
// with caches for every value and the formatter out of line before (FastWriter against
// FormatterOnlyWriter in bench/VrmlBench.cpp). A slot holds one value's text; a miss formats
// and takes it over.
struct TextSlot {
    uint64_t bits = 0;
    uint8_t length = 0;  // 0: empty
    char text[23] = {};
};

// As FormatFixed(out, value, width, 6), through slot. Copies a fixed 23 bytes, which the
// element's room allows.
template <int width>
char* FormatThrough(TextSlot& slot, char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (slot.length != 0 && slot.bits == bits) {
        std::memcpy(out, slot.text, sizeof slot.text);
        return out + slot.length;
    }
    char* end = FormatFixedSix<width>(out, value);
    const std::size_t length = static_cast<std::size_t>(end - out);
    if (length <= sizeof slot.text) {
        slot.bits = bits;
        slot.length = static_cast<uint8_t>(length);
        std::memcpy(slot.text, out, sizeof slot.text);
    }
    return end;
}

// Values scattered over the grid (heights, normals): slots picked by a hash of the bits.
template <int width>
class HashedTextCache {
  public:
    HashedTextCache() : slots_(new TextSlot[kSlots]) {}
    char* Format(char* out, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return FormatThrough<width>(slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)], out,
                                    value);
    }

  private:
    static constexpr int kSlotBits = 13;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    std::unique_ptr<TextSlot[]> slots_;
};

// Values that follow the output column (x, s): one slot per column, up to a limit past which
// columns share slots (and merely miss more).
template <int width>
class ColumnTextCache {
  public:
    explicit ColumnTextCache(int32_t outCols)
        : count_(outCols < kMaxSlots ? outCols : kMaxSlots), slots_(new TextSlot[count_]) {}
    char* Format(char* out, int32_t c, double value) {
        // A division only where columns share slots: it costs as much as a hit.
        return FormatThrough<width>(slots_[c < count_ ? c : c % count_], out, value);
    }

  private:
    static constexpr int32_t kMaxSlots = 4096;
    int32_t count_;
    std::unique_ptr<TextSlot[]> slots_;
};

// The element writers of each list, each with the caches its values need.

struct PointWriter {
    explicit PointWriter(const PreparedMesh& prepared) : mesh(prepared), xTexts(prepared.outCols) {}
    char* operator()(char* p, const GridVertex& v, int32_t c) {
        p = xTexts.Format(p, c, v.x);
        *p++ = ' ';
        p = FormatFixedSix<9>(p, mesh.HeightKm(v));
        *p++ = ' ';
        return FormatThrough<9>(zText, p, -static_cast<double>(v.z));
    }
    const PreparedMesh& mesh;
    ColumnTextCache<9> xTexts;
    HashedTextCache<9> heightTexts;
    TextSlot zText;
};

struct TextureCoordinateWriter {
    explicit TextureCoordinateWriter(int32_t outCols) : sTexts(outCols) {}
    char* operator()(char* p, const GridVertex& v, int32_t c) {
        p = sTexts.Format(p, c, v.s);
        *p++ = ' ';
        return FormatThrough<8>(tText, p, v.t);
    }
    ColumnTextCache<8> sTexts;
    TextSlot tText;
};

struct TintCoordinateWriter {
    TintCoordinateWriter(int32_t outCols, const HeightTint& heightTint)
        : sTexts(outCols), tint(heightTint) {}
    char* operator()(char* p, const GridVertex& v, int32_t c) {
        p = sTexts.Format(p, c, v.s);
        *p++ = ' ';
        return FormatFixedSix<8>(p, tint.At(v.y));
    }
    ColumnTextCache<8> sTexts;
    HashedTextCache<8> heightTexts;
    HeightTint tint;
};

// Normals are formatted afresh: rough ground hardly repeats one, and a cache's miss costs a
// stalled copy of the text just written on top of the formatting (35 against 27.5 ms for
// the million normals of the 999 x 999 mesh file, one thread). Only the normal straight up,
// which every flat cell, the sea and the last row and column have, is copied as one text.
struct NormalWriter {
    char* operator()(char* p, const GridVertex& v, int32_t) {
        uint32_t x, y, z;
        std::memcpy(&x, &v.nx, 4);
        std::memcpy(&y, &v.ny, 4);
        std::memcpy(&z, &v.nz, 4);
        if (x == 0 && y == 0x3F800000u && z == 0) {
            static constexpr char kUp[] = "0.000000 1.000000 -0.000000";
            std::memcpy(p, kUp, sizeof kUp - 1);
            return p + sizeof kUp - 1;
        }
        p = FormatFixedSix<5>(p, v.nx);
        *p++ = ' ';
        p = FormatFixedSix<5>(p, v.ny);
        *p++ = ' ';
        return FormatFixedSix<5>(p, -static_cast<double>(v.nz));
    }
};

// The usual length of an element of each list ("\t\t" and the numbers, ",\n"), for the
// pieces' size.
constexpr std::size_t kPointBytes = 2 + 3 * 9 + 2 + 2;
constexpr std::size_t kCoordinateBytes = 2 + 2 * 8 + 1 + 2;
constexpr std::size_t kNormalBytes = 2 + 3 * 9 + 2 + 2;

}  // namespace

void WritePointList(OutputBuffer& out, const PreparedMesh& mesh) {
    WriteList(out, mesh, kPointBytes, [&mesh] { return PointWriter(mesh); });
}

void WriteTextureCoordinateList(OutputBuffer& out, const PreparedMesh& mesh, bool hypsometric) {
    const int32_t outCols = mesh.outCols;
    if (!hypsometric) {
        WriteList(out, mesh, kCoordinateBytes, [=] { return TextureCoordinateWriter(outCols); });
        return;
    }
    const HeightTint tint = mesh.tint;
    WriteList(out, mesh, kCoordinateBytes, [=] { return TintCoordinateWriter(outCols, tint); });
}

void WriteNormalList(OutputBuffer& out, const PreparedMesh& mesh) {
    WriteList(out, mesh, kNormalBytes, [] { return NormalWriter(); });
}
