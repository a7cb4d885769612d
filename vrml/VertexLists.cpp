#include "VertexLists.h"

#include <cstring>
#include <memory>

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

// Remembers the text of recently formatted values, so that a value met again is copied
// instead of formatted. The lists repeat values heavily: x and s are the same for every
// output row, z and t for every vertex of a row, and heights come in steps of 0.1 m. On a
// 999 x 999 grid this skips about two thirds of the formatting (see bench/VrmlBench.cpp).
// Direct-mapped on the value's bits: a miss just formats and replaces the slot.
template <int width, int precision>
class FixedTextCache {
public:
    FixedTextCache() : slots_(new Slot[kSlots]) {}

    // As FormatFixed(out, value, width, precision). Copies a fixed 24 bytes whatever the
    // length, so out needs that much room; the element reservation leaves far more.
    char* Format(char* out, double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Slot& slot = slots_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
        if (slot.length != 0 && slot.bits == bits) {
            std::memcpy(out, slot.text, sizeof slot.text);
            return out + slot.length;
        }
        char* end = FormatFixed(out, value, width, precision);
        const std::size_t length = static_cast<std::size_t>(end - out);
        if (length <= sizeof slot.text) {
            slot.bits = bits;
            slot.length = static_cast<uint8_t>(length);
            std::memcpy(slot.text, out, length);
        }
        return end;
    }

private:
    static constexpr int kSlotBits = 12;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    struct Slot {
        uint64_t bits = 0;
        uint8_t length = 0;  // 0: empty
        char text[23] = {};
    };
    std::unique_ptr<Slot[]> slots_;
};

}  // namespace

void WritePointList(OutputBuffer& out, int32_t outCols, int32_t outRows, double exaggeration) {
    if (!HasOutput(outCols, outRows)) return;
    FixedTextCache<9, 6> cache;
    ForEachOutputVertex(out, outCols, outRows, [&cache, exaggeration](char* p, const GridVertex& v) {
        p = cache.Format(p, v.x);
        *p++ = ' ';
        p = cache.Format(p, static_cast<double>(v.y) * exaggeration);
        *p++ = ' ';
        return cache.Format(p, -static_cast<double>(v.z));
    });
}

void WriteTextureCoordinateList(OutputBuffer& out, int32_t outCols, int32_t outRows,
                                bool hypsometric) {
    if (!HasOutput(outCols, outRows)) return;
    if (!hypsometric) {
        FixedTextCache<8, 6> cache;
        ForEachOutputVertex(out, outCols, outRows, [&cache](char* p, const GridVertex& v) {
            p = cache.Format(p, v.s);
            *p++ = ' ';
            return cache.Format(p, v.t);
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
    FixedTextCache<8, 6> cache;
    ForEachOutputVertex(out, outCols, outRows, [&cache, lo, a](char* p, const GridVertex& v) {
        p = cache.Format(p, v.s);
        *p++ = ' ';
        return cache.Format(p, (static_cast<double>(v.y) - lo) * a);
    });
}

void WriteNormalList(OutputBuffer& out, int32_t outCols, int32_t outRows) {
    if (!HasOutput(outCols, outRows)) return;
    // Normals repeat only on flat ground and along the last row and column; the cache still
    // pays there and costs little elsewhere.
    FixedTextCache<5, 6> cache;
    ForEachOutputVertex(out, outCols, outRows, [&cache](char* p, const GridVertex& v) {
        p = cache.Format(p, v.nx);
        *p++ = ' ';
        p = cache.Format(p, v.ny);
        *p++ = ' ';
        return cache.Format(p, -static_cast<double>(v.nz));
    });
}
