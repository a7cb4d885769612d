#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Sets of grid points kept as bits: a region of gaps to fill and its coarser levels.
//
// A set holds, row by row, the 64-column words of each row that hold any of its points, as
// stretches of neighbouring words, with the count of the set's points before each word: a
// point's index in the set (its rank, in row order) is found without a table per point. A set
// whose points lie together costs little more than a bit a point; a scattered one at most a
// stretch and a word for each point, and never more words than the grid has.

// The number of bits set in word.
inline int CountBits(uint64_t word) {
    // The bits summed in pairs, nibbles and bytes, then the bytes by one multiplication.
    word = word - ((word >> 1) & 0x5555555555555555u);
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((word * 0x0101010101010101u) >> 56);
}

// The index of the lowest bit set in word, which must not be 0: the lowest bit alone, times a
// de Bruijn sequence, leaves a different top six bits for each of the 64 places.
inline int LowestBit(uint64_t word) {
    static constexpr int8_t kPlace[64] = {
        0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
        43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
        44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
    return kPlace[((word & (~word + 1)) * 0x03F79D71B4CB0A89u) >> 58];
}

// The columns of one colour of a checkerboard: those whose column plus row is even (red) or
// odd (black), as a mask of the bits of a word (words start at even columns).
inline uint64_t ColourMask(int32_t row, bool red) {
    constexpr uint64_t kEvenColumns = 0x5555555555555555u;
    return ((row & 1) == 0) == red ? kEvenColumns : ~kEvenColumns;
}

// The bits below bit j (0 to 63) of a word.
inline uint64_t BitsBelow(int j) {
    return j == 0 ? 0 : ~uint64_t{0} >> (64 - j);
}

// The rank of the point at bit j of a word whose bits are bits and whose first point has the
// rank before (that bit set).
inline std::size_t RankInWord(uint64_t bits, std::size_t before, int j) {
    return before +
           static_cast<std::size_t>(bits == ~uint64_t{0} ? j : CountBits(bits & BitsBelow(j)));
}

// One word of a set: its points' bits (0 when the set holds none there) and the rank of the
// first of them.
struct PointWord {
    uint64_t bits;
    std::size_t before;
};

// Neighbouring words of one row that hold points: columns firstWord * 64 on, words words.
struct WordStretch {
    int32_t row;
    int32_t firstWord;
    int32_t words;
    uint32_t at;  // the index of its first word in the set's words
};

class PointWords {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Empties the set for rows firstRow .. lastRow (firstRow <= lastRow), keeping its memory.
    void Start(int32_t firstRow, int32_t lastRow);

    // Appends the points bits (not 0) in word word of row, after every word appended before:
    // rows in order, and words in order within a row. Then Finish.
    void Append(int32_t row, int32_t word, uint64_t bits);
    void Finish();

    std::size_t Count() const { return count_; }
    int32_t FirstRow() const { return firstRow_; }
    int32_t LastRow() const { return lastRow_; }

    // Calls visit(row, column, rank) for every point in row order.
    template <typename Visit>
    void ForEach(Visit visit) const;

    // Calls visit(word, PointWord) for every word of row that holds points, in column order.
    template <typename Visit>
    void ForEachWordInRow(int32_t row, Visit visit) const;

    // The stretches of row (which may lie outside the set's rows): [first, end) of Stretches().
    std::pair<uint32_t, uint32_t> RowStretches(int32_t row) const;
    const std::vector<WordStretch>& Stretches() const { return stretches_; }
    uint64_t Word(uint32_t index) const { return words_[index]; }
    uint32_t Before(uint32_t index) const { return before_[index]; }

    // The points of the coarser level of fine: the point (row / 2, column / 2) of each of its
    // points. coarse must not be fine.
    void Coarsen(const PointWords& fine);

  private:
    int32_t firstRow_ = 0;
    int32_t lastRow_ = -1;
    std::size_t count_ = 0;
    std::vector<WordStretch> stretches_;  // by row, then column
    std::vector<uint64_t> words_;
    std::vector<uint32_t> before_;    // per word: the points of the words before it
    std::vector<uint32_t> rowFirst_;  // per row from firstRow_, and one past: its first stretch
    std::vector<std::pair<int32_t, uint64_t>> merged_;  // Coarsen's words of one coarse row
};

// Finds the ranks of points of one row of a set, for columns that never go down between calls.
class RowRanks {
  public:
    RowRanks(const PointWords& set, int32_t row);

    // The word of the row at word (columns word * 64 on); bits 0 when the set holds none there.
    PointWord WordAt(int32_t word) {
        const std::vector<WordStretch>& stretches = set_->Stretches();
        while (next_ < end_ && stretches[next_].firstWord + stretches[next_].words <= word) {
            ++next_;
        }
        if (next_ == end_ || stretches[next_].firstWord > word) return {0, 0};
        const uint32_t index =
            stretches[next_].at + static_cast<uint32_t>(word - stretches[next_].firstWord);
        return {set_->Word(index), set_->Before(index)};
    }

    // The rank of the point at column, or PointWords::kNone when the set does not hold it.
    std::size_t At(int32_t column) {
        const PointWord word = WordAt(column >> 6);
        const int bit = column & 63;
        if (((word.bits >> bit) & 1u) == 0) return PointWords::kNone;
        return RankInWord(word.bits, word.before, bit);
    }

  private:
    const PointWords* set_;
    uint32_t next_;
    uint32_t end_;
};

// Calls visit(column, parent) for the points of row of set in column order, with the rank of
// the point of coarse (set's coarser level, PointWords::Coarsen) that each lies under. The
// coarse word is found once for each word of the row.
template <typename Visit>
void ForEachUnderParent(const PointWords& set, const PointWords& coarse, int32_t row, Visit visit) {
    RowRanks parents(coarse, row >> 1);
    set.ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        const PointWord parent = parents.WordAt(word >> 1);
        const int half = (word & 1) * 32;
        const int32_t base = word * 64;
        if (here.bits == ~uint64_t{0} && parent.bits == ~uint64_t{0}) {
            for (int j = 0; j < 64; ++j) {
                visit(base + j, parent.before + static_cast<std::size_t>(half + (j >> 1)));
            }
            return;
        }
        uint64_t todo = here.bits;
        while (todo != 0) {
            const int j = LowestBit(todo);
            todo &= todo - 1;
            visit(base + j, RankInWord(parent.bits, parent.before, half + (j >> 1)));
        }
    });
}

// Collects the points of one region at a time for a grid of cols x rows points, in any order, as
// runs of a row, and hands them over as a PointWords. It holds a bit a point of the grid, and a
// bit a word of those to find them quickly, taken at the first region; a region is handed over
// at a cost that follows its points, wherever they lie.
class RegionCollector {
  public:
    RegionCollector(int32_t cols, int32_t rows);

    // Adds the columns first .. last of row (within the grid, first <= last), not added since
    // the last TakeInto. The rows added since then must be 4-connected: every row between the
    // first and the last holds a point.
    void AddRun(int32_t row, int32_t first, int32_t last);

    // Hands the points added since the last call over to region (replacing what it held) and
    // forgets them. At least one point must have been added.
    void TakeInto(PointWords& region);

  private:
    int32_t rows_;
    std::size_t rowWords_;    // words of bits per row
    std::size_t rowSummary_;  // words of the summary per row: a bit per word of bits
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> summary_;
    std::vector<int32_t> lowWord_;  // per row: the lowest and highest word touched, or -1
    std::vector<int32_t> highWord_;
    // The rows touched: a 4-connected region touches every row between its first and last.
    int32_t firstRow_ = 0;
    int32_t lastRow_ = -1;
};

template <typename Visit>
void PointWords::ForEach(Visit visit) const {
    for (const WordStretch& s : stretches_) {
        for (int32_t w = 0; w < s.words; ++w) {
            const uint32_t index = s.at + static_cast<uint32_t>(w);
            uint64_t bits = words_[index];
            std::size_t rank = before_[index];
            const int32_t base = (s.firstWord + w) * 64;
            if (bits == ~uint64_t{0}) {
                for (int32_t j = 0; j < 64; ++j) visit(s.row, base + j, rank + j);
                continue;
            }
            while (bits != 0) {
                visit(s.row, base + LowestBit(bits), rank++);
                bits &= bits - 1;
            }
        }
    }
}

template <typename Visit>
void PointWords::ForEachWordInRow(int32_t row, Visit visit) const {
    const auto [first, end] = RowStretches(row);
    for (uint32_t s = first; s < end; ++s) {
        const WordStretch& stretch = stretches_[s];
        for (int32_t w = 0; w < stretch.words; ++w) {
            const uint32_t index = stretch.at + static_cast<uint32_t>(w);
            visit(stretch.firstWord + w, PointWord{words_[index], before_[index]});
        }
    }
}
