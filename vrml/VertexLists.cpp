#include "VertexLists.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "HelperThread.h"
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

// Writes the elements of output rows r0 to r1 - 1 with element(p, vertex, c) (c is the output
// column), each time with room for one element, and the separators: ",\n" after every element
// but the list's very last. The row offset is formed once per output row and the column
// cursor restarts on every row, exactly as the land mask samples.
template <typename Element>
void WriteRows(OutputBuffer& out, Element& element, int32_t outCols, int32_t outRows, int32_t r0,
               int32_t r1) {
    const GridVertex* vertices = terrainGrid.vertices;
    const int64_t cols = terrainGrid.cols;
    SamplingCursor rowCursor(terrainGrid.rows, outRows);
    for (int32_t r = 0; r < r0; ++r) rowCursor.Next();
    for (int32_t r = r0; r < r1; ++r) {
        // A failed write drops everything after it; stop formatting for nothing.
        if (out.Failed()) return;
        const GridVertex* row = vertices + rowCursor.Next() * cols;
        SamplingCursor colCursor(terrainGrid.cols, outCols);
        const bool lastRow = r == outRows - 1;
        for (int32_t c = 0; c < outCols; ++c) {
            char* p = out.Reserve(kElementRoom);
            p[0] = '\t';
            p[1] = '\t';
            p = element(p + 2, row[colCursor.Next()], c);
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

// Blocks of about this many vertices (half a megabyte of text) go alternately to the calling
// thread and to the helper; a list of fewer than two blocks stays on the calling thread.
constexpr int64_t kBlockVertices = 16384;

// Writes the whole list. makeElement() gives an element writer with its own remembered
// texts; the helper thread gets one of its own, so nothing is shared while both format.
template <typename MakeElement>
void WriteList(OutputBuffer& out, int32_t outCols, int32_t outRows, MakeElement makeElement) {
    auto element = makeElement();
    const int32_t blockRows = static_cast<int32_t>(std::max<int64_t>(1, kBlockVertices / outCols));
    if (outRows < 2 * blockRows || !HelperThread::Worthwhile()) {
        WriteRows(out, element, outCols, outRows, 0, outRows);
        return;
    }
    auto helperElement = makeElement();
    std::string helperText;
    OutputBuffer helperOut(helperText);
    HelperThread helper;
    for (int32_t r0 = 0; r0 < outRows && !out.Failed(); r0 += 2 * blockRows) {
        const int32_t r1 = std::min(r0 + blockRows, outRows);
        const int32_t r2 = std::min(r1 + blockRows, outRows);
        if (r1 < r2) {
            helper.Run([&, r1, r2] {
                helperText.clear();
                WriteRows(helperOut, helperElement, outCols, outRows, r1, r2);
                helperOut.Flush();
            });
        }
        WriteRows(out, element, outCols, outRows, r0, r1);
        if (r1 < r2) {
            if (helper.Wait()) {
                out.Append(helperText);
            } else {
                helperOut.Discard();
                WriteRows(out, element, outCols, outRows, r1, r2);
            }
        }
    }
}

// The lists repeat values heavily: x and s are the same down every output column, z and t
// along every output row, heights come in steps of 0.1 m and flat ground has one normal.
// Remembering the text of a value and copying it when the same bits come again skips most
// of the formatting (see bench/VrmlBench.cpp). A slot holds one value's text; a miss formats
// and takes the slot over.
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
    WriteList(out, outCols, outRows, [outCols, exaggeration] {
        return [xTexts = ColumnTextCache<9, 6>(outCols), heightTexts = HashedTextCache<9, 6>(),
                zText = TextSlot(), exaggeration](char* p, const GridVertex& v, int32_t c) mutable {
            p = xTexts.Format(p, c, v.x);
            *p++ = ' ';
            p = heightTexts.Format(p, static_cast<double>(v.y) * exaggeration);
            *p++ = ' ';
            return FormatThrough<9, 6>(zText, p, -static_cast<double>(v.z));
        };
    });
}

void WriteTextureCoordinateList(OutputBuffer& out, int32_t outCols, int32_t outRows,
                                bool hypsometric) {
    if (!HasOutput(outCols, outRows)) return;
    if (!hypsometric) {
        WriteList(out, outCols, outRows, [outCols] {
            return [sTexts = ColumnTextCache<8, 6>(outCols), tText = TextSlot()](
                       char* p, const GridVertex& v, int32_t c) mutable {
                p = sTexts.Format(p, c, v.s);
                *p++ = ' ';
                return FormatThrough<8, 6>(tText, p, v.t);
            };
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
    WriteList(out, outCols, outRows, [outCols, lo, a] {
        return [sTexts = ColumnTextCache<8, 6>(outCols), heightTexts = HashedTextCache<8, 6>(), lo,
                a](char* p, const GridVertex& v, int32_t c) mutable {
            p = sTexts.Format(p, c, v.s);
            *p++ = ' ';
            return heightTexts.Format(p, (static_cast<double>(v.y) - lo) * a);
        };
    });
}

void WriteNormalList(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (!HasOutput(outCols, outRows)) return;
    WriteList(out, outCols, outRows, [] {
        return [texts = HashedTextCache<5, 6>()](char* p, const GridVertex& v, int32_t) mutable {
            p = texts.Format(p, v.nx);
            *p++ = ' ';
            p = texts.Format(p, v.ny);
            *p++ = ' ';
            return texts.Format(p, -static_cast<double>(v.nz));
        };
    });
}
