/*
 * Builds sets of grid points as 64-bit words, and gathers the runs of a region into such a set. A
 * set is written strictly forwards: Start, then Append by rising row and word, then Finish, after
 * which rows can be looked up through RowStretches. Coarsen and TakeInto both follow that order,
 * the first reading a finer set and the second the collector's bit grid. The collector's bits,
 * summary and row ranges are shared by AddRun and TakeInto, which leaves them empty for the next
 * region.
 */
#include "PointWords.h"

#include <algorithm>

void PointWords::Start(int32_t firstRow, int32_t lastRow) {
    firstRow_ = firstRow;
    lastRow_ = lastRow;
    count_ = 0;
    stretches_.clear();
    words_.clear();
    before_.clear();
    rowFirst_.clear();
}

// Rows skipped since the last call get the same first stretch as this one, so their ranges come
// out empty. This must happen before the stretch is pushed, while the size of stretches_ is still
// its index.
void PointWords::Append(int32_t row, int32_t word, uint64_t bits) {
    while (static_cast<int32_t>(rowFirst_.size()) <= row - firstRow_) {
        rowFirst_.push_back(static_cast<uint32_t>(stretches_.size()));
    }
    if (stretches_.empty() || stretches_.back().row != row ||
        stretches_.back().firstWord + stretches_.back().words != word) {
        stretches_.push_back({row, word, 0, static_cast<uint32_t>(words_.size())});
    }
    ++stretches_.back().words;
    words_.push_back(bits);
    // Stored before count_ grows, so it is the rank of this word's first point.
    before_.push_back(static_cast<uint32_t>(count_));
    count_ += static_cast<std::size_t>(CountBits(bits));
}

void PointWords::Finish() {
    // One entry past the last row closes its range: rows 3 to 5 need four entries, as RowStretches
    // reads k + 1.
    while (static_cast<int32_t>(rowFirst_.size()) <= lastRow_ - firstRow_ + 1) {
        rowFirst_.push_back(static_cast<uint32_t>(stretches_.size()));
    }
}

std::pair<uint32_t, uint32_t> PointWords::RowStretches(int32_t row) const {
    if (row < firstRow_ || row > lastRow_) return {0, 0};
    const std::size_t k = static_cast<std::size_t>(row - firstRow_);
    return {rowFirst_[k], rowFirst_[k + 1]};
}

namespace {

// The 32 bits of a coarser word's half made of a word: bit k is set when bit 2k or 2k + 1 is.
uint64_t PairsOf(uint64_t bits) {
    // Each pair is folded onto its even bit, then the gaps are squeezed out by halves. Bits 5 and
    // 6 (0x60) become 0x50, 0x30 and then 0x0C: bits 2 and 3.
    uint64_t x = (bits | (bits >> 1)) & 0x5555555555555555u;
    x = (x | (x >> 1)) & 0x3333333333333333u;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0Fu;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFu;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
    return (x | (x >> 16)) & 0x00000000FFFFFFFFu;
}

}  // namespace

void PointWords::Coarsen(const PointWords& fine) {
    Start(fine.firstRow_ / 2, fine.lastRow_ / 2);
    for (int32_t row = firstRow_; row <= lastRow_; ++row) {
        // The words of the two fine rows, each already in order, as coarse words in order: a
        // fine word w is the low or high half of coarse word w / 2.
        merged_.clear();
        // Either row may lie outside the fine set, at its top or bottom; RowStretches then gives
        // an empty range.
        for (const int32_t fineRow : {2 * row, 2 * row + 1}) {
            const std::size_t from = merged_.size();
            const auto [first, end] = fine.RowStretches(fineRow);
            for (uint32_t s = first; s < end; ++s) {
                const WordStretch& stretch = fine.stretches_[s];
                for (int32_t w = 0; w < stretch.words; ++w) {
                    const int32_t word = stretch.firstWord + w;
                    // An odd word fills the upper half: word 5 starts at column 320, which is
                    // coarse column 160, bit 32 of coarse word 2.
                    const uint64_t half = PairsOf(fine.words_[stretch.at + w]) << (32 * (word & 1));
                    if (merged_.size() > from && merged_.back().first == word / 2) {
                        merged_.back().second |= half;
                    } else {
                        merged_.emplace_back(word / 2, half);
                    }
                }
            }
            // Both parts are sorted by word, so merging keeps the order Append needs and puts
            // equal words side by side.
            std::inplace_merge(merged_.begin(), merged_.begin() + static_cast<std::ptrdiff_t>(from),
                               merged_.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        for (std::size_t k = 0; k < merged_.size(); ++k) {
            uint64_t bits = merged_[k].second;
            // Append must get a word once, so the two rows' bits are joined first; k ends on the
            // last entry joined, which has the same word.
            while (k + 1 < merged_.size() && merged_[k + 1].first == merged_[k].first) {
                bits |= merged_[++k].second;
            }
            Append(row, merged_[k].first, bits);
        }
    }
    Finish();
}

RowRanks::RowRanks(const PointWords& set, int32_t row) : set_(&set) {
    const auto [first, end] = set.RowStretches(row);
    next_ = first;
    end_ = end;
}

RegionCollector::RegionCollector(int32_t cols, int32_t rows)
    : rows_(rows),
      rowWords_((static_cast<std::size_t>(cols) + 63) / 64),
      rowSummary_((rowWords_ + 63) / 64) {}

void RegionCollector::AddRun(int32_t row, int32_t first, int32_t last) {
    // Taken once; later regions find it zeroed by TakeInto.
    if (bits_.empty()) {
        bits_.assign(rowWords_ * static_cast<std::size_t>(rows_), 0);
        summary_.assign(rowSummary_ * static_cast<std::size_t>(rows_), 0);
        lowWord_.assign(static_cast<std::size_t>(rows_), -1);
        highWord_.assign(static_cast<std::size_t>(rows_), -1);
    }
    uint64_t* line = bits_.data() + static_cast<std::size_t>(row) * rowWords_;
    uint64_t* summary = summary_.data() + static_cast<std::size_t>(row) * rowSummary_;
    const int32_t firstWord = first >> 6;
    const int32_t lastWord = last >> 6;
    for (int32_t w = firstWord; w <= lastWord; ++w) {
        const int32_t from = w == firstWord ? first & 63 : 0;
        const int32_t to = w == lastWord ? last & 63 : 63;
        // A shift by 64 would be undefined, hence the case for 63. Columns 60 to 70 set bits 60 to
        // 63 of word 0 and 0 to 6 of word 1.
        const uint64_t upTo = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
        line[w] |= upTo & ~((uint64_t{1} << from) - 1);
        summary[w >> 6] |= uint64_t{1} << (w & 63);
    }
    const std::size_t r = static_cast<std::size_t>(row);
    if (lowWord_[r] < 0) {
        lowWord_[r] = firstWord;
        highWord_[r] = lastWord;
    } else {
        lowWord_[r] = std::min(lowWord_[r], firstWord);
        highWord_[r] = std::max(highWord_[r], lastWord);
    }
    // A first row above the last marks an empty collector.
    if (firstRow_ > lastRow_) {
        firstRow_ = row;
        lastRow_ = row;
    } else {
        firstRow_ = std::min(firstRow_, row);
        lastRow_ = std::max(lastRow_, row);
    }
}

void RegionCollector::TakeInto(PointWords& region) {
    region.Start(firstRow_, lastRow_);
    for (int32_t row = firstRow_; row <= lastRow_; ++row) {
        const std::size_t r = static_cast<std::size_t>(row);
        if (lowWord_[r] < 0) continue;
        uint64_t* line = bits_.data() + r * rowWords_;
        uint64_t* summary = summary_.data() + r * rowSummary_;
        // The summary's words between the lowest and highest word touched: a row's points are
        // found by the words that hold them, not by the columns between them.
        for (int32_t s = lowWord_[r] >> 6; s <= highWord_[r] >> 6; ++s) {
            uint64_t marks = summary[s];
            // Words are cleared as they are read, so the cost of resetting follows the region and
            // not the grid.
            summary[s] = 0;
            while (marks != 0) {
                // Taking the lowest mark first yields words in rising order, as Append requires.
                const int32_t word = s * 64 + LowestBit(marks);
                marks &= marks - 1;
                region.Append(row, word, line[word]);
                line[word] = 0;
            }
        }
        lowWord_[r] = -1;
        highWord_[r] = -1;
    }
    firstRow_ = 0;
    lastRow_ = -1;
    region.Finish();
}
