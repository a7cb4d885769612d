#include "CoastBand.h"

#include <algorithm>
#include <utility>

namespace {

// Each bit of row or'ed with its two neighbours in the row (the words carry across).
void WidenRow(const uint64_t* row, size_t words, uint64_t* out) {
    for (size_t w = 0; w < words; ++w) {
        const uint64_t before = w > 0 ? row[w - 1] >> 63 : 0;
        const uint64_t after = w + 1 < words ? row[w + 1] << 63 : 0;
        out[w] = row[w] | row[w] << 1 | before | row[w] >> 1 | after;
    }
}

}  // namespace

CoastBand::CoastBand(const HeightField& field, double landFromKm) {
    const int32_t cols = field.cols, rows = field.rows;
    if (cols <= 0 || rows <= 0 || field.heightsKm == nullptr) return;
    // A field of one kind has no coast; most inland fields are told by their first point
    // of each kind, and an all-land one by one pass.
    const size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    bool anyLand = false, anySea = false;
    for (size_t p = 0; p < count && !(anyLand && anySea); ++p) {
        const bool isLand = static_cast<double>(field.heightsKm[p]) >= landFromKm;
        anyLand = anyLand || isLand;
        anySea = anySea || !isLand;
    }
    if (!anyLand || !anySea) return;
    const size_t words = (static_cast<size_t>(cols) + 63) / 64;
    // The bits of a row's columns; the rest of its last word stays clear.
    const uint64_t lastMask = cols % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (cols % 64)) - 1;
    // Land and sea of each row, widened along the row; three rows at a time (the row above,
    // this one and the one below), in a ring.
    std::vector<uint64_t> land(3 * words), sea(3 * words), bits(words);
    auto widen = [&](int32_t r) {
        std::fill(bits.begin(), bits.end(), 0);
        const float* heights = field.heightsKm + static_cast<size_t>(r) * cols;
        for (int32_t c = 0; c < cols; ++c) {
            if (static_cast<double>(heights[c]) >= landFromKm)
                bits[static_cast<size_t>(c) >> 6] |= uint64_t{1} << (c & 63);
        }
        const size_t at = static_cast<size_t>(r % 3) * words;
        WidenRow(bits.data(), words, &land[at]);
        for (size_t w = 0; w < words; ++w) {
            const uint64_t mask = w + 1 == words ? lastMask : ~uint64_t{0};
            bits[w] = ~bits[w] & mask;
        }
        WidenRow(bits.data(), words, &sea[at]);
    };
    std::vector<uint64_t> openSea(static_cast<size_t>(rows) * words),
        inland(static_cast<size_t>(rows) * words);
    widen(0);
    for (int32_t r = 0; r < rows; ++r) {
        if (r + 1 < rows) widen(r + 1);
        const size_t above = static_cast<size_t>((r + 2) % 3) * words;  // row r - 1
        const size_t here = static_cast<size_t>(r % 3) * words;
        const size_t below = static_cast<size_t>((r + 1) % 3) * words;  // row r + 1
        for (size_t w = 0; w < words; ++w) {
            uint64_t nearLand = land[here + w], nearSea = sea[here + w];
            if (r > 0) {
                nearLand |= land[above + w];
                nearSea |= sea[above + w];
            }
            if (r + 1 < rows) {
                nearLand |= land[below + w];
                nearSea |= sea[below + w];
            }
            const uint64_t mask = w + 1 == words ? lastMask : ~uint64_t{0};
            openSea[static_cast<size_t>(r) * words + w] = ~nearLand & mask;
            inland[static_cast<size_t>(r) * words + w] = ~nearSea & mask;
        }
    }
    words_ = words;
    openSea_ = std::move(openSea);
    inland_ = std::move(inland);
}
