#include "VertexLists.h"

#include <cstring>
#include <memory>

#include "HeightTint.h"
#include "NumberFormat.h"
#include "SampledGrid.h"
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

// Calls writeElement(p, vertex, c) for every output vertex in the sampled mesh's order (c is
// the output column), each time with room for one element, and writes the separators. The
// row is found once per output row.
template <typename WriteElement>
void ForEachOutputVertex(OutputBuffer& out, int32_t outCols, int32_t outRows,
                         WriteElement writeElement) {
    const SampledGrid grid(outCols, outRows);
    for (int32_t r = 0; r < grid.outRows(); ++r) {
        // A failed write drops everything after it; stop formatting for nothing.
        if (out.Failed()) return;
        const GridVertex* row = grid.RowStart(r);
        const bool lastRow = r == outRows - 1;
        for (int32_t c = 0; c < outCols; ++c) {
            char* p = out.Reserve(kElementRoom);
            p[0] = '\t';
            p[1] = '\t';
            p = writeElement(p + 2, row[grid.GridCol(c)], c);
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

// The lists repeat values heavily: x and s are the same down every output column, z and t
// along every output row, heights come in steps of 0.1 m and flat ground has one normal.
// Remembering the text of a value and copying it when the same bits come again skips most
// of the formatting; with the counted face indices the largest document (999 x 999, every
// list) takes 101 ms of CPU time against 183 ms with the formatter alone, 1.8 times faster
// (FastWriter against FormatterOnlyWriter in bench/VrmlBench.cpp; on a busy shared machine
// the wall-clock ratio has ranged from 1.6 to 2.6). The whole conversion of that grid takes
// 0.20 s of CPU time, 0.24 s in all (bench/convert-timing.sh). A slot holds one value's text; a
// miss formats and takes it over.
struct TextSlot {
    uint64_t bits = 0;
    uint8_t length = 0;  // 0: empty
    char text[23] = {};
};

// As FormatFixed(out, value, width, precision), through slot. Copies a fixed 23 bytes,
// which the element's room allows.
template <int width, int precision>
char* FormatThrough(TextSlot& slot, char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (slot.length != 0 && slot.bits == bits) {
        std::memcpy(out, slot.text, sizeof slot.text);
        return out + slot.length;
    }
    char* end = FormatFixed(out, value, width, precision);
    const std::size_t length = static_cast<std::size_t>(end - out);
    if (length <= sizeof slot.text) {
        slot.bits = bits;
        slot.length = static_cast<uint8_t>(length);
        std::memcpy(slot.text, out, sizeof slot.text);
    }
    return end;
}

// Values scattered over the grid (heights, normals): slots picked by a hash of the bits.
template <int width, int precision>
class HashedTextCache {
  public:
    HashedTextCache() : slots_(new TextSlot[kSlots]) {}
    char* Format(char* out, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return FormatThrough<width, precision>(
            slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)], out, value);
    }

  private:
    static constexpr int kSlotBits = 13;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    std::unique_ptr<TextSlot[]> slots_;
};

// Values that follow the output column (x, s): one slot per column, up to a limit past which
// columns share slots (and merely miss more).
template <int width, int precision>
class ColumnTextCache {
  public:
    explicit ColumnTextCache(int32_t outCols)
        : count_(outCols < kMaxSlots ? outCols : kMaxSlots), slots_(new TextSlot[count_]) {}
    char* Format(char* out, int32_t c, double value) {
        return FormatThrough<width, precision>(slots_[c % count_], out, value);
    }

  private:
    static constexpr int32_t kMaxSlots = 4096;
    int32_t count_;
    std::unique_ptr<TextSlot[]> slots_;
};

}  // namespace

void WritePointList(OutputBuffer& out, int32_t outCols, int32_t outRows, double exaggeration) {
    if (!HasOutput(outCols, outRows)) return;
    ColumnTextCache<9, 6> xTexts(outCols);
    HashedTextCache<9, 6> heightTexts;
    TextSlot zText;
    ForEachOutputVertex(out, outCols, outRows, [&](char* p, const GridVertex& v, int32_t c) {
        p = xTexts.Format(p, c, v.x);
        *p++ = ' ';
        // An exaggerated height past the float range would be a number no reader accepts.
        p = heightTexts.Format(p, ClampToFloatRange(static_cast<double>(v.y) * exaggeration));
        *p++ = ' ';
        return FormatThrough<9, 6>(zText, p, -static_cast<double>(v.z));
    });
}

void WriteTextureCoordinateList(OutputBuffer& out, int32_t outCols, int32_t outRows,
                                bool hypsometric) {
    if (!HasOutput(outCols, outRows)) return;
    ColumnTextCache<8, 6> sTexts(outCols);
    if (!hypsometric) {
        TextSlot tText;
        ForEachOutputVertex(out, outCols, outRows, [&](char* p, const GridVertex& v, int32_t c) {
            p = sTexts.Format(p, c, v.s);
            *p++ = ' ';
            return FormatThrough<8, 6>(tText, p, v.t);
        });
        return;
    }
    const HeightTint tint = GridHeightTint();
    HashedTextCache<8, 6> heightTexts;
    ForEachOutputVertex(out, outCols, outRows, [&](char* p, const GridVertex& v, int32_t c) {
        p = sTexts.Format(p, c, v.s);
        *p++ = ' ';
        return heightTexts.Format(p, tint.At(v.y));
    });
}

void WriteNormalList(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (!HasOutput(outCols, outRows)) return;
    HashedTextCache<5, 6> texts;
    ForEachOutputVertex(out, outCols, outRows, [&](char* p, const GridVertex& v, int32_t) {
        p = texts.Format(p, v.nx);
        *p++ = ' ';
        p = texts.Format(p, v.ny);
        *p++ = ' ';
        return texts.Format(p, -static_cast<double>(v.nz));
    });
}
