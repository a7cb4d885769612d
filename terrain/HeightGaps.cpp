#include "HeightGaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "TerrainGrid.h"

namespace {

// The points of the region being filled, while it is collected: one more marker below any
// height, never left in the grid.
constexpr float kTakenKm = -3.0e6f;

// A sweep that moves no point by more than a millimetre, or than a few steps of float
// resolution at the region's heights, ends the smoothing.
constexpr float kSettledKm = 1.0e-6f;
constexpr float kSettledSteps = 8 * std::numeric_limits<float>::epsilon();

// Sweeps are bounded by what a region of that shape needs, and by a budget of point updates for
// the whole grid (a fixed part, and a part that grows with the grid), so that wide regions of
// hundreds of thousands of points, or very many of them, cannot hold a load for long: what
// the budget cuts short keeps its smoothed start rather than the exact surface. Every region
// gets a few sweeps, whatever is left.
constexpr double kSweepBudget = 1 << 26;
constexpr double kSweepBudgetPerPoint = 16;
constexpr int32_t kFewestSweeps = 16;

// The neighbours a filled point leans on, one bit each.
constexpr uint8_t kWest = 1;
constexpr uint8_t kEast = 2;
constexpr uint8_t kNorth = 4;
constexpr uint8_t kSouth = 8;

bool IsGap(float h) {
    return h == kWaterGapKm || h == kDataGapKm;
}

bool IsHeight(float h) {
    return h != kNoHeightKm && h != kWaterGapKm && h != kDataGapKm && h != kTakenKm;
}

// The first index from k on whose value lies as low as a marker (count when there is none).
// Blocks are tested without a branch per value, so that a grid, or the long stretches of one,
// without gaps is passed over at the speed of memory. Counting matches vectorises where a
// boolean "or" does not: filling the 2250 x 1500 mosaic of bench/GapFillBench.cpp takes 16
// instead of 39 ms of CPU time, and the scan of a grid without gaps 3 instead of 5 ms.
std::size_t NextMarkerLike(const float* h, std::size_t k, std::size_t count) {
    constexpr std::size_t kBlock = 64;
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

// A run of points of one row: columns first to last.
struct Span {
    int32_t row;
    int32_t first;
    int32_t last;
};

struct Seed {
    int32_t row;
    int32_t column;
};

class GapFiller {
  public:
    GapFiller(float* heights, int32_t cols, int32_t rows)
        : h_(heights),
          cols_(cols),
          rows_(rows),
          budget_(kSweepBudget + kSweepBudgetPerPoint * static_cast<double>(Count())) {}

    // Turns every kDataGapKm region that reaches the grid's edge or a kNoHeightKm point into
    // kNoHeightKm: flooding from each point that touches one takes its whole region, and a
    // flooded point is itself kNoHeightKm for the points after it.
    void ClearOpenDataGaps(std::size_t first) {
        const auto isData = [](float v) { return v == kDataGapKm; };
        const std::size_t count = Count();
        const std::size_t stride = static_cast<std::size_t>(cols_);
        for (std::size_t k = NextMarkerLike(h_, first, count); k < count;
             k = NextMarkerLike(h_, k + 1, count)) {
            if (h_[k] != kDataGapKm) continue;
            const int32_t r = static_cast<int32_t>(k / stride);
            const int32_t c = static_cast<int32_t>(k % stride);
            const bool open = r == 0 || r + 1 == rows_ || c == 0 || c + 1 == cols_ ||
                              h_[k - 1] == kNoHeightKm || h_[k + 1] == kNoHeightKm ||
                              h_[k - stride] == kNoHeightKm || h_[k + stride] == kNoHeightKm;
            if (open) Flood(r, c, isData, kNoHeightKm, [](const Span&) {});
        }
    }

    // Fills every region of the markers left.
    void FillRegions(std::size_t first) {
        const std::size_t count = Count();
        const std::size_t stride = static_cast<std::size_t>(cols_);
        for (std::size_t k = NextMarkerLike(h_, first, count); k < count;
             k = NextMarkerLike(h_, k + 1, count)) {
            if (IsGap(h_[k])) {
                FillRegion(static_cast<int32_t>(k / stride), static_cast<int32_t>(k % stride));
            }
        }
    }

  private:
    float* Row(int32_t r) const { return h_ + static_cast<std::size_t>(r) * cols_; }
    std::size_t Count() const { return static_cast<std::size_t>(cols_) * rows_; }

    // Writes mark over every point for which inside holds that is 4-connected to (row, column)
    // through such points, a whole run of a row at a time, and hands each run to visit. The
    // seeds wait on a stack of their own, one for each run met beside a run taken, so no
    // recursion grows with the region. mark must not be inside.
    template <typename Inside, typename Visit>
    void Flood(int32_t row, int32_t column, Inside inside, float mark, Visit visit) {
        seeds_.clear();
        seeds_.push_back({row, column});
        while (!seeds_.empty()) {
            const Seed seed = seeds_.back();
            seeds_.pop_back();
            float* line = Row(seed.row);
            if (!inside(line[seed.column])) continue;
            int32_t first = seed.column;
            int32_t last = seed.column;
            while (first > 0 && inside(line[first - 1])) --first;
            while (last + 1 < cols_ && inside(line[last + 1])) ++last;
            std::fill(line + first, line + last + 1, mark);
            visit(Span{seed.row, first, last});
            for (const int32_t next : {seed.row - 1, seed.row + 1}) {
                if (next < 0 || next >= rows_) continue;
                const float* beside = Row(next);
                bool inRun = false;
                for (int32_t c = first; c <= last; ++c) {
                    const bool in = inside(beside[c]);
                    if (in && !inRun) seeds_.push_back({next, c});
                    inRun = in;
                }
            }
        }
    }

    // Adds the height value, found at distance steps from point k along a row or a column, to
    // k's start with the weight of its inverse square distance.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    void ReachAlongColumn(std::size_t k, std::size_t q, std::size_t j);
    void AddToStart(std::size_t k, float value, int32_t steps) {
        const float weight = 1.0f / (static_cast<float>(steps) * static_cast<float>(steps));
        weight_[k] += weight;
        weighted_[k] += weight * value;
    }

    void FillRegion(int32_t row, int32_t column);
    void StartAlongRows();
    void StartAlongColumns();
    void Smooth(float lowest, float highest, double span);

    float* h_;
    int32_t cols_;
    int32_t rows_;
    double budget_;  // point updates the sweeps may still take
    std::vector<Seed> seeds_;
    std::vector<Span> spans_;          // the region's runs, sorted by row, then column
    std::vector<std::size_t> points_;  // the region's points in row order (grid indices)
    std::vector<uint8_t> leans_;       // per point: the neighbours it leans on
    std::vector<float> weight_;        // per point: the start's weights and weighted sum
    std::vector<float> weighted_;
    std::vector<float> lineHeight_;   // per point: the height straight up (then down) the column
    std::vector<int32_t> lineSteps_;  // and how far away it is; 0 when there is none
};

void GapFiller::FillRegion(int32_t row, int32_t column) {
    spans_.clear();
    Flood(row, column, IsGap, kTakenKm, [this](const Span& span) { spans_.push_back(span); });
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
        return a.row != b.row ? a.row < b.row : a.first < b.first;
    });

    // The points in row order, the neighbours each leans on (all but those beyond the edge and
    // those without a height for good), and the range of the heights beside the region.
    points_.clear();
    leans_.clear();
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    double sum = 0.0;
    std::size_t contacts = 0;
    for (const Span& span : spans_) {
        const std::size_t base = static_cast<std::size_t>(span.row) * cols_;
        for (int32_t c = span.first; c <= span.last; ++c) {
            const std::size_t p = base + c;
            uint8_t leans = 0;
            const auto look = [&](bool inGrid, std::size_t q, uint8_t bit) {
                if (!inGrid || h_[q] == kNoHeightKm) return;
                leans |= bit;
                if (!IsHeight(h_[q])) return;
                lowest = std::min(lowest, h_[q]);
                highest = std::max(highest, h_[q]);
                sum += h_[q];
                ++contacts;
            };
            look(c > 0, p - 1, kWest);
            look(c + 1 < cols_, p + 1, kEast);
            look(span.row > 0, p - cols_, kNorth);
            look(span.row + 1 < rows_, p + cols_, kSouth);
            points_.push_back(p);
            leans_.push_back(leans);
        }
    }
    if (contacts == 0) {
        for (const std::size_t p : points_) h_[p] = kNoHeightKm;
        return;
    }

    // The start: the heights met first straight along the row and the column each way, by
    // inverse square distance, so that the banks next to a point outweigh the far end of a long
    // river; where none is met, the mean height around the region. Every height met is beside
    // the region, so the start lies within their range (the clamp only catches rounding).
    const std::size_t n = points_.size();
    weight_.assign(n, 0.0f);
    weighted_.assign(n, 0.0f);
    StartAlongRows();
    StartAlongColumns();
    const float mean = static_cast<float>(sum / static_cast<double>(contacts));
    for (std::size_t k = 0; k < n; ++k) {
        const float start = weight_[k] > 0.0f ? weighted_[k] / weight_[k] : mean;
        h_[points_[k]] = std::min(std::max(start, lowest), highest);
    }

    // The region's width across, roughly, in points: its points per height beside it times
    // four is the side of a square region and a half for a river one point wide.
    const double span = 4.0 * static_cast<double>(n) / static_cast<double>(contacts) + 1.0;
    Smooth(lowest, highest, span);
}

void GapFiller::StartAlongRows() {
    std::size_t k = 0;
    for (const Span& span : spans_) {
        const float* line = Row(span.row);
        const int32_t length = span.last - span.first + 1;
        const bool west = span.first > 0 && IsHeight(line[span.first - 1]);
        const bool east = span.last + 1 < cols_ && IsHeight(line[span.last + 1]);
        for (int32_t t = 0; t < length; ++t) {
            if (west) AddToStart(k + t, line[span.first - 1], t + 1);
            if (east) AddToStart(k + t, line[span.last + 1], length - t);
        }
        k += static_cast<std::size_t>(length);
    }
}

// Point k of the region takes the line that reaches it from grid point q beside it in its
// column: when q is region point j, what j took, one step further; else q's own height, one
// step away, if it has one. q (and j) kNone: the grid's edge, nothing reaches k.
void GapFiller::ReachAlongColumn(std::size_t k, std::size_t q, std::size_t j) {
    int32_t steps = 0;
    float height = 0.0f;
    if (j != kNone) {
        if (lineSteps_[j] > 0) {
            steps = lineSteps_[j] + 1;
            height = lineHeight_[j];
        }
    } else if (q != kNone && IsHeight(h_[q])) {
        steps = 1;
        height = h_[q];
    }
    lineSteps_[k] = steps;
    lineHeight_[k] = height;
    if (steps > 0) AddToStart(k, height, steps);
}

// Down the columns in row order, each point takes the height above it, or what the point above
// it took, one step further; then up the columns likewise in reverse. The point above (below)
// lies earlier (later) in points_, found by a cursor that only moves one way.
void GapFiller::StartAlongColumns() {
    const std::size_t n = points_.size();
    lineHeight_.resize(n);
    lineSteps_.resize(n);
    const std::size_t stride = static_cast<std::size_t>(cols_);
    std::size_t k = 0;
    std::size_t above = 0;
    for (const Span& span : spans_) {
        for (int32_t c = span.first; c <= span.last; ++c, ++k) {
            if (span.row > 0) {
                const std::size_t q = points_[k] - stride;
                while (above < k && points_[above] < q) ++above;
                ReachAlongColumn(k, q, above < k && points_[above] == q ? above : kNone);
            } else {
                ReachAlongColumn(k, kNone, kNone);
            }
        }
    }
    std::size_t below = n - 1;
    for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
        for (int32_t c = span->last; c >= span->first; --c) {
            --k;
            if (span->row + 1 < rows_) {
                const std::size_t q = points_[k] + stride;
                while (below > k && points_[below] > q) --below;
                ReachAlongColumn(k, q, below > k && points_[below] == q ? below : kNone);
            } else {
                ReachAlongColumn(k, kNone, kNone);
            }
        }
    }
}

// Gauss-Seidel sweeps, over-relaxed by the factor that suits a region of that width: each point
// moves towards the mean of the neighbours it leans on. Over-relaxation can overshoot that mean,
// so every new height is clamped to the range of the heights beside the region; the solution
// lies within that range (a harmonic surface takes its extremes on its border), so the clamp
// never holds it away from it, and no height ever leaves the range, rounding included.
void GapFiller::Smooth(float lowest, float highest, double span) {
    static constexpr float kReciprocal[] = {0.0f, 1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4};
    static constexpr uint8_t kCount[] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    const double pi = 3.14159265358979323846;
    const float omega = static_cast<float>(2.0 / (1.0 + std::sin(pi / (span + 1.0))));
    const std::size_t n = points_.size();
    const double needed = 64.0 + 8.0 * span;
    const double allowed = std::max<double>(kFewestSweeps, budget_ / static_cast<double>(n));
    const int32_t sweeps = static_cast<int32_t>(std::min(needed, allowed));
    const std::size_t stride = static_cast<std::size_t>(cols_);
    const float settled =
        std::max(kSettledKm, kSettledSteps * std::max(std::fabs(lowest), std::fabs(highest)));
    float* const h = h_;
    for (int32_t sweep = 0; sweep < sweeps; ++sweep) {
        float moved = 0.0f;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t p = points_[k];
            const uint8_t leans = leans_[k];
            float sum = 0.0f;
            if (leans & kWest) sum += h[p - 1];
            if (leans & kEast) sum += h[p + 1];
            if (leans & kNorth) sum += h[p - stride];
            if (leans & kSouth) sum += h[p + stride];
            const float old = h[p];
            const float next = old + omega * (sum * kReciprocal[kCount[leans]] - old);
            const float held = std::min(std::max(next, lowest), highest);
            moved = std::max(moved, std::fabs(held - old));
            h[p] = held;
        }
        budget_ -= static_cast<double>(n);
        if (moved <= settled) break;
    }
}

}  // namespace

void FillHeightGaps(float* heightsKm, int32_t cols, int32_t rows, bool keepGaps) {
    if (cols < 1 || rows < 1) return;
    const std::size_t count = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    const std::size_t first = NextMarkerLike(heightsKm, 0, count);
    if (first == count) return;
    if (keepGaps) {
        for (std::size_t k = first; k < count; ++k) {
            if (IsGap(heightsKm[k])) heightsKm[k] = kNoHeightKm;
        }
        return;
    }
    GapFiller filler(heightsKm, cols, rows);
    filler.ClearOpenDataGaps(first);
    filler.FillRegions(first);
}
