#include "HeightGaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Membrane.h"
#include "PointWords.h"
#include "TerrainGrid.h"

namespace {

// Sweeps are bounded by a budget of point updates for the whole grid (a fixed part, and a part
// that grows with the grid), so that very many regions, or very wide ones, cannot hold a load
// for long: what the budget cuts short keeps a smoothed surface rather than the settled one.
constexpr double kSweepBudget = 1 << 26;
constexpr double kSweepBudgetPerPoint = 16;

bool IsGap(float h) {
    return h == kWaterGapKm || h == kDataGapKm;
}

bool IsMarker(float h) {
    return IsGap(h) || h == kUncoveredKm;
}

// The first index from k on whose value lies as low as a marker (count when there is none).
// Blocks are tested without a branch per value, so that a grid, or the long stretches of one,
// without gaps is passed over at the speed of memory. Counting matches vectorises where a
// boolean "or" does not: filling the 2250 x 1500 mosaic of bench/GapFillBench.cpp takes 16
// instead of 39 ms of CPU time, and the scan of a grid without gaps 3 instead of 5 ms.
std::size_t NextMarkerLike(const float* h, std::size_t k, std::size_t count) {
    constexpr std::size_t kBlock = 64;
    if (k < count && h[k] <= kWaterGapKm) return k;  // in a region of gaps, the next is one
    while (k < count) {
        const std::size_t end = std::min(count, k + kBlock);
        int32_t found = 0;
        for (std::size_t m = k; m < end; ++m) found += h[m] <= kWaterGapKm;
        if (found != 0) {
            while (h[k] > kWaterGapKm) ++k;
            return k;
        }
        k = end;
    }
    return count;
}

struct Seed {
    int32_t row;
    int32_t column;
};

class GapFiller {
  public:
    GapFiller(float* heights, int32_t cols, int32_t rows, PointBits* noData)
        : h_(heights),
          cols_(cols),
          rows_(rows),
          budget_(kSweepBudget + kSweepBudgetPerPoint * static_cast<double>(Count())),
          noData_(noData),
          collector_(cols, rows) {}

    // Turns every kUncoveredKm point into kNoHeightKm, without data; returns whether a gap
    // (kWaterGapKm, kDataGapKm) is left to fill or clear. The points are tested a block at a
    // time without a branch, and a block wholly uncovered (the inside of a missing tile) is
    // cleared and marked at once, so that a join with tiles missing costs a pass at memory's
    // speed and, without gaps besides, nothing more.
    bool ClearUncovered(std::size_t first) {
        constexpr std::size_t kBlock = 64;
        const std::size_t count = Count();
        int32_t gaps = 0;
        for (std::size_t k = first; k < count; k += kBlock) {
            const std::size_t end = std::min(count, k + kBlock);
            int32_t found = 0;
            for (std::size_t m = k; m < end; ++m) {
                found += h_[m] == kUncoveredKm;
                gaps |= (h_[m] == kWaterGapKm) | (h_[m] == kDataGapKm);
            }
            if (found == 0) continue;
            if (static_cast<std::size_t>(found) == end - k) {
                std::fill(h_ + k, h_ + end, kNoHeightKm);
                MarkWithoutData(k, end - k);
                continue;
            }
            for (std::size_t m = k; m < end; ++m) {
                if (h_[m] != kUncoveredKm) continue;
                h_[m] = kNoHeightKm;
                MarkWithoutData(m, 1);
            }
        }
        return gaps != 0;
    }

    // Turns every kDataGapKm region that reaches the grid's edge or a kNoHeightKm point into
    // kNoHeightKm: flooding from each point that touches one takes its whole region, and a
    // flooded point is itself kNoHeightKm for the points after it. Off the grid's edges the
    // points are tested a block at a time without a branch, as NextMarkerLike does, so that a
    // grid of gaps, or of sea, costs a few comparisons a point.
    void ClearOpenDataGaps(std::size_t first) {
        const auto isData = [](float v) { return v == kDataGapKm; };
        const int32_t cols = cols_;
        const auto clearFrom = [&](int32_t r, int32_t c) {
            const float* line = Row(r);
            const bool open = r == 0 || r + 1 == rows_ || c == 0 || c + 1 == cols ||
                              line[c - 1] == kNoHeightKm || line[c + 1] == kNoHeightKm ||
                              line[c - cols] == kNoHeightKm || line[c + cols] == kNoHeightKm;
            if (line[c] == kDataGapKm && open) {
                Flood(r, c, isData, kNoHeightKm, [this](int32_t row, int32_t from, int32_t to) {
                    MarkWithoutData(static_cast<std::size_t>(row) * cols_ + from,
                                    static_cast<std::size_t>(to - from + 1));
                });
            }
        };
        constexpr int32_t kBlock = 64;
        for (int32_t r = static_cast<int32_t>(first / static_cast<std::size_t>(cols)); r < rows_;
             ++r) {
            const float* line = Row(r);
            if (r == 0 || r + 1 == rows_ || cols < 3) {
                for (int32_t c = 0; c < cols; ++c) clearFrom(r, c);
                continue;
            }
            clearFrom(r, 0);
            clearFrom(r, cols - 1);
            const float* above = line - cols;
            const float* below = line + cols;
            for (int32_t c = 1; c + 1 < cols; c += kBlock) {
                const int32_t end = std::min(cols - 1, c + kBlock);
                // Most blocks of most grids hold no gap: one look at each point passes them.
                int32_t gaps = 0;
                for (int32_t m = c; m < end; ++m) gaps += line[m] == kDataGapKm;
                if (gaps == 0) continue;
                int32_t found = 0;
                for (int32_t m = c; m < end; ++m) {
                    found += (line[m] == kDataGapKm) &
                             ((line[m - 1] == kNoHeightKm) | (line[m + 1] == kNoHeightKm) |
                              (above[m] == kNoHeightKm) | (below[m] == kNoHeightKm));
                }
                if (found == 0) continue;
                for (int32_t m = c; m < end; ++m) clearFrom(r, m);
            }
        }
    }

    // Fills every region of the markers left, one at a time: its points are marked and
    // collected as bits, then filled.
    void FillRegions(std::size_t first) {
        const std::size_t count = Count();
        const std::size_t stride = static_cast<std::size_t>(cols_);
        for (std::size_t k = NextMarkerLike(h_, first, count); k < count;
             k = NextMarkerLike(h_, k + 1, count)) {
            if (!IsGap(h_[k])) continue;
            banks_.Clear();
            // A lambda, not the function: called through a pointer, the test of each point
            // took three quarters of the flood's time.
            Flood(
                static_cast<int32_t>(k / stride), static_cast<int32_t>(k % stride),
                [](float v) { return IsGap(v); }, kFillingKm,
                [this](int32_t row, int32_t firstCol, int32_t lastCol) {
                    collector_.AddRun(row, firstCol, lastCol);
                    banks_.AddRun(h_, cols_, rows_, row, firstCol, lastCol);
                });
            collector_.TakeInto(region_);
            membrane_.Fill(h_, cols_, rows_, region_, banks_, budget_);
            // A region beside no height at all was left without one: it has no data.
            if (banks_.contacts == 0 && noData_ != nullptr) MarkRegion();
        }
    }

    // Adds the points of region_ to the points without data, a run of neighbouring points of a
    // row at a time: a wide region is a few runs a row, not a call a point.
    void MarkRegion() {
        for (const WordStretch& stretch : region_.Stretches()) {
            const std::size_t rowStart = static_cast<std::size_t>(stretch.row) * cols_;
            for (int32_t w = 0; w < stretch.words; ++w) {
                uint64_t bits = region_.Word(stretch.at + static_cast<uint32_t>(w));
                const std::size_t base =
                    rowStart + static_cast<std::size_t>(stretch.firstWord + w) * 64;
                while (bits != 0) {
                    const int first = LowestBit(bits);
                    const uint64_t from = bits >> first;
                    // The run's length: the set bits from first up to the next clear one.
                    const int run = ~from == 0 ? 64 - first : LowestBit(~from);
                    MarkWithoutData(base + static_cast<std::size_t>(first),
                                    static_cast<std::size_t>(run));
                    bits = run + first >= 64 ? 0 : bits & ~(BitsBelow(first + run));
                }
            }
        }
    }

    // Adds the points first .. first + count - 1 to the points without data, if asked for.
    void MarkWithoutData(std::size_t first, std::size_t count) {
        if (noData_ == nullptr) return;
        noData_->Reserve(Count());
        noData_->AddRun(first, count);
    }

  private:
    float* Row(int32_t r) const { return h_ + static_cast<std::size_t>(r) * cols_; }
    std::size_t Count() const { return static_cast<std::size_t>(cols_) * rows_; }

    // Writes mark over every point for which inside holds that is 4-connected to (row, column)
    // through such points, a whole run of a row at a time, and hands each run to visit (row,
    // first and last column). The seeds wait on a stack of their own, one for each run met
    // beside a run taken, so no recursion grows with the region. mark must not be inside.
    // The rows are read a block at a time where a block needs no look at each point (all
    // inside or none), so that wide regions cost a few comparisons a point.
    template <typename Inside, typename Visit>
    void Flood(int32_t row, int32_t column, Inside inside, float mark, Visit visit) {
        constexpr int32_t kBlock = 32;
        // How many of the points from .. end - 1 of line are inside.
        const auto countInside = [&](const float* line, int32_t from, int32_t end) {
            int32_t n = 0;
            for (int32_t m = from; m < end; ++m) n += inside(line[m]) ? 1 : 0;
            return n;
        };
        seeds_.clear();
        seeds_.push_back({row, column});
        while (!seeds_.empty()) {
            const Seed seed = seeds_.back();
            seeds_.pop_back();
            float* line = Row(seed.row);
            if (!inside(line[seed.column])) continue;
            // A few points one by one, then whole blocks while they are inside, then the rest.
            int32_t first = seed.column;
            int32_t last = seed.column;
            for (int32_t k = 0; k < 8 && first > 0 && inside(line[first - 1]); ++k) --first;
            if (first > 0 && inside(line[first - 1])) {
                while (first >= kBlock && countInside(line, first - kBlock, first) == kBlock) {
                    first -= kBlock;
                }
                while (first > 0 && inside(line[first - 1])) --first;
            }
            for (int32_t k = 0; k < 8 && last + 1 < cols_ && inside(line[last + 1]); ++k) ++last;
            if (last + 1 < cols_ && inside(line[last + 1])) {
                while (last + kBlock < cols_ &&
                       countInside(line, last + 1, last + 1 + kBlock) == kBlock) {
                    last += kBlock;
                }
                while (last + 1 < cols_ && inside(line[last + 1])) ++last;
            }
            std::fill(line + first, line + last + 1, mark);
            visit(seed.row, first, last);
            for (const int32_t next : {seed.row - 1, seed.row + 1}) {
                if (next < 0 || next >= rows_) continue;
                const float* beside = Row(next);
                bool inRun = false;
                for (int32_t c = first; c <= last; c += kBlock) {
                    const int32_t end = std::min(last + 1, c + kBlock);
                    const int32_t n = end - c < kBlock ? -1 : countInside(beside, c, end);
                    if (n == 0 || (n == end - c && inRun)) {
                        inRun = n != 0;  // none: no run goes on; all: the run goes on
                        continue;
                    }
                    for (int32_t m = c; m < end; ++m) {
                        const bool in = inside(beside[m]);
                        if (in && !inRun) seeds_.push_back({next, m});
                        inRun = in;
                    }
                }
            }
        }
    }

    float* h_;
    int32_t cols_;
    int32_t rows_;
    double budget_;  // point updates the fills may still take
    PointBits* noData_;
    std::vector<Seed> seeds_;
    RegionCollector collector_;
    PointWords region_;
    RegionBanks banks_;
    MembraneFill membrane_;
};

}  // namespace

void FillHeightGaps(float* heightsKm, int32_t cols, int32_t rows, bool keepGaps,
                    PointBits* noData) {
    if (cols < 1 || rows < 1) return;
    const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    const std::size_t first = NextMarkerLike(heightsKm, 0, count);
    if (first == count) return;
    if (keepGaps) {
        if (noData != nullptr) noData->Reserve(count);
        for (std::size_t k = first; k < count; ++k) {
            if (!IsMarker(heightsKm[k])) continue;
            heightsKm[k] = kNoHeightKm;
            if (noData != nullptr) noData->Add(k);
        }
        return;
    }
    GapFiller filler(heightsKm, cols, rows, noData);
    if (!filler.ClearUncovered(first)) return;
    filler.ClearOpenDataGaps(first);
    filler.FillRegions(first);
}
