#include "Membrane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "TerrainGrid.h"

namespace {

// A sweep that moves no point by more than a millimetre, or than a few steps of float
// resolution at the region's heights, ends the smoothing.
constexpr float kSettledKm = 1.0e-6f;
constexpr float kSettledSteps = 8 * std::numeric_limits<float>::epsilon();

// A level with no more points away from the banks than this gets no level above it: sweeps
// settle it quickly, every point being near a fixed height.
constexpr std::size_t kFewestInner = 16;

// A region no wider than this (points across, as MembraneFill::Width judges it) is swept
// alone, without coarser levels: it settles in a few dozen sweeps, and a region of a few points
// a row would spend the levels' time on the rows' starts.
constexpr double kNarrowest = 16.0;

// What a region gets at most, and still gets when the budget has run out.
constexpr int32_t kMostCycles = 64;
constexpr int32_t kFewestCycles = 1;
constexpr int32_t kFewestSweeps = 16;
constexpr std::size_t kMostCoarsestSweeps = 512;

// A coarser level links two of its points by the links between the points they stand for,
// halved, and a point to the banks by all of its points' links to them. Summed alone (the
// Galerkin weights of constant pieces) a level would be twice as stiff as the surface it
// stands for and correct the level below by half of the error; halved, a cycle removes most
// of it: on a square lake of 512 x 512 points a cycle leaves a sixth of the error instead of
// three quarters.
constexpr float kLinkScale = 0.5f;

bool IsFixed(float v) {
    return v != kFillingKm && v != kNoHeightKm;
}

// The next height above kNoHeightKm, which Held gives for it.
const float kAboveNoHeight = std::nextafter(kNoHeightKm, 1.0f);

// The mean of n values from their sum.
constexpr float kReciprocal[] = {0.0f, 1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4};

// The height within lowest .. highest (banks' heights, never kNoHeightKm) and not kNoHeightKm: only
// a height strictly between the banks' can be the sea's, and the next one up is too. Without a
// branch, so that loops over many points vectorise.
inline float HeldWithin(float height, float lowest, float highest) {
    const float held = std::min(std::max(height, lowest), highest);
    return held == kNoHeightKm ? kAboveNoHeight : held;
}

// Adds v to sum and counts it when the surface leans on it (it is not kNoHeightKm), without a
// branch.
inline void Lean(float v, float& sum, int32_t& n) {
    const bool in = v != kNoHeightKm;
    sum += in ? v : 0.0f;
    n += in ? 1 : 0;
}

// The sum and count of the neighbours of grid point p at (r, c) that the surface leans on:
// those within the grid and not kNoHeightKm.
inline int32_t LeanSum(const float* p, int32_t r, int32_t c, int32_t cols, int32_t rows,
                       float& sum) {
    int32_t n = 0;
    sum = 0.0f;
    if (c > 0) Lean(p[-1], sum, n);
    if (c + 1 < cols) Lean(p[1], sum, n);
    if (r > 0) Lean(p[-cols], sum, n);
    if (r + 1 < rows) Lean(p[cols], sum, n);
    return n;
}

// The sum of the differences between the neighbours of grid point p at (r, c) that the surface
// leans on and the point: its residual. Each difference of two nearby heights is exact, where
// the sum of the heights less four times the point's would lose the last bits of a residual of
// a settled surface, and the cycles would chase that noise.
inline float LeanExcess(const float* p, int32_t r, int32_t c, int32_t cols, int32_t rows) {
    const float h = *p;
    float excess = 0.0f;
    const auto add = [&](float v) { excess += v != kNoHeightKm ? v - h : 0.0f; };
    if (c > 0) add(p[-1]);
    if (c + 1 < cols) add(p[1]);
    if (r > 0) add(p[-cols]);
    if (r + 1 < rows) add(p[cols]);
    return excess;
}

// A level's links, packed (the first level: read through tables, which take one load where
// unpacking took a conversion each) or as weights, seen through raw pointers.
struct PackedTables {
    float east[256];
    float south[256];
    float banks[256];
    constexpr PackedTables() : east(), south(), banks() {
        for (int v = 0; v < 256; ++v) {
            east[v] = static_cast<float>(v & 3) * kLinkScale;
            south[v] = static_cast<float>((v >> 2) & 3) * kLinkScale;
            banks[v] = static_cast<float>(v >> 4);
        }
    }
};
constexpr PackedTables kPacked{};

template <bool kIsPacked>
struct Links;

template <>
struct Links<true> {
    explicit Links(const MembraneLevel& l) : packed(l.packed.data()) {}
    float East(std::size_t k) const { return kPacked.east[packed[k]]; }
    float South(std::size_t k) const { return kPacked.south[packed[k]]; }
    float Banks(std::size_t k) const { return kPacked.banks[packed[k]]; }
    const uint8_t* packed;
};

template <>
struct Links<false> {
    explicit Links(const MembraneLevel& l)
        : east(l.east.data()), south(l.south.data()), banks(l.banks.data()) {}
    float East(std::size_t k) const { return east[k]; }
    float South(std::size_t k) const { return south[k]; }
    float Banks(std::size_t k) const { return banks[k]; }
    const float* east;
    const float* south;
    const float* banks;
};

// Point k's equation d * u[k] = s on a coarser level: s its right-hand side plus its
// neighbours' values times their links, d its links in all. above and below are the ranks of
// its north and south neighbours, or PointWords::kNone. A point's east link is 0 when it has no
// east neighbour, so the points before and after it in rank order are its west and east
// neighbours whenever a link joins them (u holds one more value, 0, past the last point).
template <bool kPacked>
inline void Balance(const Links<kPacked>& links, const float* u, const float* b, std::size_t k,
                    std::size_t above, std::size_t below, float& s, float& d) {
    const float east = links.East(k);
    s = b[k] + east * u[k + 1];
    d = links.Banks(k) + east;
    if (k > 0) {
        const float west = links.East(k - 1);
        s += west * u[k - 1];
        d += west;
    }
    if (above != PointWords::kNone) {
        const float north = links.South(above);
        s += north * u[above];
        d += north;
    }
    if (below != PointWords::kNone) {
        const float south = links.South(k);
        s += south * u[below];
        d += south;
    }
}

// The first bit of a colour's columns in a word, whose mask is ColourMask.
inline int FirstOfColour(uint64_t mask) {
    return (mask & 1u) ? 0 : 1;
}

// Calls visit(k, above, below, j) for the points of one word of a level whose bits are in
// mask, with their ranks and those of their north and south neighbours (or kNone), given the
// words here, up and down. A word full of points between full words takes no count of bits.
template <typename Visit>
inline void ForEachInWord(PointWord here, PointWord up, PointWord down, uint64_t mask,
                          Visit visit) {
    constexpr uint64_t kFull = ~uint64_t{0};
    if (here.bits == kFull && up.bits == kFull && down.bits == kFull) {
        const int step = mask == kFull ? 1 : 2;
        for (int j = mask == kFull ? 0 : FirstOfColour(mask); j < 64; j += step) {
            const std::size_t at = static_cast<std::size_t>(j);
            visit(here.before + at, up.before + at, down.before + at, j);
        }
        return;
    }
    uint64_t todo = here.bits & mask;
    while (todo != 0) {
        const int j = LowestBit(todo);
        todo &= todo - 1;
        const std::size_t above =
            (up.bits >> j) & 1u ? RankInWord(up.bits, up.before, j) : PointWords::kNone;
        const std::size_t below =
            (down.bits >> j) & 1u ? RankInWord(down.bits, down.before, j) : PointWords::kNone;
        visit(RankInWord(here.bits, here.before, j), above, below, j);
    }
}

// A red-black Gauss-Seidel sweep of one colour of one row of a level: each point becomes what
// its equation gives from its neighbours. Returns the largest move.
template <bool kPacked>
float SweepRow(MembraneLevel& level, int32_t row, bool red) {
    const Links<kPacked> links(level);
    float* u = level.u.data();
    const float* b = level.b.data();
    RowRanks north(level.points, row - 1);
    RowRanks south(level.points, row + 1);
    const uint64_t mask = ColourMask(row, red);
    float moved = 0.0f;
    level.points.ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        ForEachInWord(here, north.WordAt(word), south.WordAt(word), mask,
                      [&](std::size_t k, std::size_t above, std::size_t below, int) {
                          float s;
                          float d;
                          Balance(links, u, b, k, above, below, s, d);
                          const float next = d > 0.0f ? s / d : u[k];
                          moved = std::max(moved, std::fabs(next - u[k]));
                          u[k] = next;
                      });
    });
    return moved;
}

// The residual of each point of one row of a level, summed into the right-hand side of the
// point above it.
template <bool kPacked>
void RestrictRow(const MembraneLevel& level, MembraneLevel& coarse, int32_t row) {
    const Links<kPacked> links(level);
    const float* u = level.u.data();
    const float* b = level.b.data();
    float* into = coarse.b.data();
    RowRanks north(level.points, row - 1);
    RowRanks south(level.points, row + 1);
    RowRanks parents(coarse.points, row >> 1);
    level.points.ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        const PointWord parent = parents.WordAt(word >> 1);
        const int half = (word & 1) * 32;
        ForEachInWord(here, north.WordAt(word), south.WordAt(word), ~uint64_t{0},
                      [&](std::size_t k, std::size_t above, std::size_t below, int j) {
                          float s;
                          float d;
                          Balance(links, u, b, k, above, below, s, d);
                          into[RankInWord(parent.bits, parent.before, half + (j >> 1))] +=
                              s - d * u[k];
                      });
    });
}

// Adds to (or, with replace, sets) each value of one row of a level the value of the point
// above it.
void CorrectRow(MembraneLevel& level, const MembraneLevel& coarse, int32_t row, bool replace) {
    float* u = level.u.data();
    const float* from = coarse.u.data();
    const auto [first, end] = level.points.RowStretches(row);
    if (first == end) return;
    // The row's points in column order have consecutive ranks from its first.
    std::size_t k = level.points.Before(level.points.Stretches()[first].at);
    ForEachUnderParent(level.points, coarse.points, row, [&](int32_t, std::size_t q) {
        u[k] = replace ? from[q] : u[k] + from[q];
        ++k;
    });
}

// Runs over the rows first .. last: before(r) for each row, then sweep(r, red) and a row behind
// sweep(r - 1, black), and two rows behind after(r - 2). Each colour is then updated from the
// other alone, as a red-black sweep does (points updated in row order would each wait for the
// one before: the fill of a 2000 x 1500 gap took a third longer), a row is corrected before
// its neighbours are swept, and a row's residual is taken once it and its neighbours are
// final: a cycle's sweep, correction and residual cost one pass over the level's memory.
template <typename Before, typename Sweep, typename After>
void Pass(int32_t first, int32_t last, Before before, Sweep sweep, After after) {
    for (int32_t r = first - 1; r <= last + 2; ++r) {
        if (r + 1 >= first && r + 1 <= last) before(r + 1);
        if (r >= first && r <= last) sweep(r, true);
        if (r - 1 >= first && r - 1 <= last) sweep(r - 1, false);
        if (r - 2 >= first && r - 2 <= last) after(r - 2);
    }
}

void Nothing(int32_t) {}

}  // namespace

void RegionBanks::AddRun(const float* heightsKm, int32_t cols, int32_t rows, int32_t r,
                         int32_t first, int32_t last) {
    if (points == 0) {
        lowest = std::numeric_limits<float>::max();
        highest = std::numeric_limits<float>::lowest();
    }
    const float* line = heightsKm + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
    // Every marker lies at or below kWaterGapKm.
    const auto take = [&](float v) {
        if (!(v > kWaterGapKm && v != kNoHeightKm)) return 0;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
        return 1;
    };
    const float* above = r > 0 ? line - cols : nullptr;
    const float* below = r + 1 < rows ? line + cols : nullptr;
    points += static_cast<std::size_t>(last - first + 1);
    const auto addPoint = [&](int32_t c) {
        int32_t links = 0;
        if (above != nullptr) links += take(above[c]);
        if (below != nullptr) links += take(below[c]);
        if (c == first && c > 0) links += take(line[c - 1]);
        if (c == last && c + 1 < cols) links += take(line[c + 1]);
        contacts += static_cast<std::size_t>(links);
        inner += links == 0 ? 1 : 0;
    };
    // Heights are rare beside the inside of a wide region: blocks of the rows above and below
    // without one are counted whole.
    constexpr int32_t kBlock = 32;
    for (int32_t from = first; from <= last; from += kBlock) {
        const int32_t end = std::min(last + 1, from + kBlock);
        if (end - from < kBlock) {
            for (int32_t c = from; c < end; ++c) addPoint(c);
            continue;
        }
        int32_t heights = 0;
        for (int32_t c = from; c < end; ++c) {
            heights += (above != nullptr && above[c] > kWaterGapKm && above[c] != kNoHeightKm) +
                       (below != nullptr && below[c] > kWaterGapKm && below[c] != kNoHeightKm);
        }
        if (heights == 0 && from != first && end != last + 1) {
            inner += static_cast<std::size_t>(end - from);
            continue;
        }
        for (int32_t c = from; c < end; ++c) addPoint(c);
    }
}

float MembraneFill::Held(float height) const {
    return HeldWithin(height, banks_.lowest, banks_.highest);
}

void MembraneFill::Fill(float* heightsKm, int32_t cols, int32_t rows, const PointWords& region,
                        const RegionBanks& banks, double& budget) {
    h_ = heightsKm;
    cols_ = cols;
    rows_ = rows;
    region_ = &region;
    budget_ = &budget;
    count_ = region.Count();
    banks_ = banks;
    if (banks_.contacts == 0) {
        region.ForEach([&](int32_t r, int32_t c, std::size_t) {
            h_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + c] = kNoHeightKm;
        });
        return;
    }
    settled_ = std::max(
        kSettledKm, kSettledSteps * std::max(std::fabs(banks_.lowest), std::fabs(banks_.highest)));
    used_ = 0;
    if (banks_.inner <= kFewestInner || Width() <= kNarrowest) {
        SolveNarrow();
        return;
    }
    BuildFirstLevel();
    while (levels_[used_ - 1].inner > kFewestInner) BuildLevelAbove(used_ - 1);
    SolveByLevels();
}

// The first level above the grid, from the grid as the region leaves it (its points still
// kFillingKm): per point the links crossing to its east and south neighbours, its links to the
// banks and their heights' sum.
void MembraneFill::BuildFirstLevel() {
    if (levels_.empty()) levels_.emplace_back();
    used_ = 1;
    MembraneLevel& one = levels_[0];
    one.points.Coarsen(*region_);
    one.count = one.points.Count();
    one.u.assign(one.count + 1, 0.0f);  // and one past the last point: 0, its east link 0
    one.b.assign(one.count, 0.0f);
    one.packed.assign(one.count, 0);
    const int32_t cols = cols_;
    // The links of one point at (r, c), p, added to its parent k.
    const auto link = [&](const float* p, int32_t r, int32_t c, std::size_t k) {
        // One byte: east links in bits 0-1, south in 2-3, bank links in 4-7.
        uint8_t add = 0;
        float banks = 0.0f;
        const auto bank = [&](float v) {
            if (!IsFixed(v)) return false;
            add = static_cast<uint8_t>(add + 16);
            banks += v;
            return true;
        };
        if (c > 0) bank(p[-1]);
        if (r > 0) bank(p[-cols]);
        if (c + 1 < cols && !bank(p[1]) && p[1] == kFillingKm && (c & 1)) ++add;
        if (r + 1 < rows_ && !bank(p[cols]) && p[cols] == kFillingKm && (r & 1)) add += 4;
        one.packed[k] = static_cast<uint8_t>(one.packed[k] + add);
        one.b[k] += banks;
    };
    constexpr uint64_t kFull = ~uint64_t{0};
    for (int32_t r = region_->FirstRow(); r <= region_->LastRow(); ++r) {
        const float* line = h_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols);
        RowRanks north(*region_, r - 1);
        RowRanks south(*region_, r + 1);
        RowRanks parents(one.points, r >> 1);
        region_->ForEachWordInRow(r, [&](int32_t word, PointWord here) {
            const PointWord parent = parents.WordAt(word >> 1);
            const int half = (word & 1) * 32;
            const int32_t base = word * 64;
            const float* p = line + base;
            if (here.bits == kFull && parent.bits == kFull && north.WordAt(word).bits == kFull &&
                south.WordAt(word).bits == kFull && base > 0 && base + 64 < cols) {
                // Every neighbour but the word's first one west and last one east is of the
                // region: each pair links east to the next pair, and south from an odd row.
                const std::size_t k = parent.before + static_cast<std::size_t>(half);
                const uint8_t pair = static_cast<uint8_t>(1 + ((r & 1) ? 8 : 0));
                for (int i = 0; i < 31; ++i) {
                    one.packed[k + i] = static_cast<uint8_t>(one.packed[k + i] + pair);
                }
                one.packed[k + 31] = static_cast<uint8_t>(one.packed[k + 31] + pair - 1);
                // The ends: the first point's west neighbour and the last point's east one.
                if (IsFixed(p[-1])) {
                    one.packed[k] = static_cast<uint8_t>(one.packed[k] + 16);
                    one.b[k] += p[-1];
                }
                if (IsFixed(p[64])) {
                    one.packed[k + 31] = static_cast<uint8_t>(one.packed[k + 31] + 16);
                    one.b[k + 31] += p[64];
                } else if (p[64] == kFillingKm) {
                    ++one.packed[k + 31];
                }
                return;
            }
            uint64_t todo = here.bits;
            while (todo != 0) {
                const int j = LowestBit(todo);
                todo &= todo - 1;
                link(p + j, r, base + j, RankInWord(parent.bits, parent.before, half + (j >> 1)));
            }
        });
    }
    one.inner = static_cast<std::size_t>(
        std::count_if(one.packed.begin(), one.packed.end(), [](uint8_t v) { return v < 16; }));
}

void MembraneFill::BuildLevelAbove(std::size_t below) {
    if (levels_.size() <= below + 1) levels_.emplace_back();
    used_ = below + 2;
    const MembraneLevel& fine = levels_[below];
    MembraneLevel& coarse = levels_[below + 1];
    coarse.points.Coarsen(fine.points);
    coarse.count = coarse.points.Count();
    coarse.u.assign(coarse.count + 1, 0.0f);
    coarse.b.assign(coarse.count, 0.0f);
    coarse.east.assign(coarse.count, 0.0f);
    coarse.south.assign(coarse.count, 0.0f);
    coarse.banks.assign(coarse.count, 0.0f);
    const auto add = [&](const auto& links) {
        for (int32_t r = fine.points.FirstRow(); r <= fine.points.LastRow(); ++r) {
            const auto [first, end] = fine.points.RowStretches(r);
            if (first == end) continue;
            // The row's points in column order have consecutive ranks from its first.
            std::size_t k = fine.points.Before(fine.points.Stretches()[first].at);
            ForEachUnderParent(fine.points, coarse.points, r, [&](int32_t c, std::size_t q) {
                coarse.banks[q] += links.Banks(k);
                coarse.b[q] += fine.b[k];
                // A link to the east or south crosses to the next coarse point from the second
                // column or row of a pair only.
                if (c & 1) coarse.east[q] += kLinkScale * links.East(k);
                if (r & 1) coarse.south[q] += kLinkScale * links.South(k);
                ++k;
            });
        }
    };
    if (below == 0) {
        add(Links<true>(fine));
    } else {
        add(Links<false>(fine));
    }
    coarse.inner =
        static_cast<std::size_t>(std::count(coarse.banks.begin(), coarse.banks.end(), 0.0f));
}

// A narrow region, whose points lie near its banks: over-relaxed sweeps settle it in about as
// many sweeps as it is wide. They take the points in row order (a region of a few points a row
// would spend more on each row's start than on its points, swept a colour at a time), from a
// start that leans on the heights and on the points started before it.
void MembraneFill::SolveNarrow() {
    const float mean = Held(static_cast<float>(banks_.sum / static_cast<double>(banks_.contacts)));
    region_->ForEach([&](int32_t r, int32_t c, std::size_t) {
        float* p = h_ + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + c;
        float sum = 0.0f;
        int32_t n = 0;
        const auto lean = [&](float v) {
            if (v == kFillingKm || v == kNoHeightKm) return;
            sum += v;
            ++n;
        };
        if (c > 0) lean(p[-1]);
        if (c + 1 < cols_) lean(p[1]);
        if (r > 0) lean(p[-cols_]);
        if (r + 1 < rows_) lean(p[cols_]);
        *p = n > 0 ? Held(sum * kReciprocal[n]) : mean;
    });
    const double span = Width();
    const double needed = 64.0 + 8.0 * span;
    const double allowed = std::max<double>(kFewestSweeps, *budget_ / static_cast<double>(count_));
    const int32_t sweeps = static_cast<int32_t>(std::min(needed, allowed));
    // Locals, not members, in the loop: a store to the grid could change a member's float.
    float* const h = h_;
    const int32_t cols = cols_;
    const int32_t rows = rows_;
    const float lowest = banks_.lowest;
    const float highest = banks_.highest;
    // The first sweep is not over-relaxed: most regions are a few points, settled by it, and
    // need no factor worked out.
    float omega = 1.0f;
    for (int32_t sweep = 0; sweep < sweeps; ++sweep) {
        if (sweep == 1) {
            const double pi = 3.14159265358979323846;
            omega = static_cast<float>(2.0 / (1.0 + std::sin(pi / (span + 1.0))));
        }
        float moved = 0.0f;
        region_->ForEach([&](int32_t r, int32_t c, std::size_t) {
            float* p = h + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + c;
            float sum;
            const int32_t n = LeanSum(p, r, c, cols, rows, sum);
            if (n == 0) return;
            const float old = *p;
            const float next =
                HeldWithin(old + omega * (sum * kReciprocal[n] - old), lowest, highest);
            moved = std::max(moved, std::fabs(next - old));
            *p = next;
        });
        *budget_ -= static_cast<double>(count_);
        if (moved <= settled_) break;
    }
}

// The region's width across, roughly, in points: its points per height beside it times four
// is the side of a square region and a half for a river one point wide.
double MembraneFill::Width() const {
    return 4.0 * static_cast<double>(count_) / static_cast<double>(banks_.contacts) + 1.0;
}

// Full multigrid: the coarsest level settled from the mean, each level below started from the
// one above and given a cycle, then the grid the same, with cycles until it settles.
void MembraneFill::SolveByLevels() {
    MembraneLevel& top = levels_[used_ - 1];
    std::fill(top.u.begin(), top.u.end(),
              static_cast<float>(banks_.sum / static_cast<double>(banks_.contacts)));
    SolveCoarsest(used_ - 1);
    for (std::size_t l = used_ - 1; l-- > 0;) Cycle(l, true, 1);
    // A cycle is begun only when the budget still holds what the last one took.
    for (int32_t cycle = 0; cycle < kMostCycles; ++cycle) {
        const double before = *budget_;
        if (GridCycle(cycle == 0) <= settled_) break;
        if (cycle + 1 >= kFewestCycles && *budget_ < before - *budget_) break;
    }
}

// One cycle on the grid (with start, from the first level's values instead of the grid's): a
// sweep and the residual handed up, the first level's cycles (two when it is much smaller:
// the cost stays a small multiple of the grid's), the correction brought down and a sweep.
// Returns the largest move of a point.
float MembraneFill::GridCycle(bool start) {
    MembraneLevel& one = levels_[0];
    std::fill(one.b.begin(), one.b.end(), 0.0f);
    const float omega = 1.0f;
    float moved = 0.0f;
    const auto sweep = [&](int32_t r, bool red) {
        moved = std::max(moved, SweepGridRow(r, red, omega));
    };
    const int32_t first = region_->FirstRow();
    const int32_t last = region_->LastRow();
    if (start) {
        Pass(
            first, last, [&](int32_t r) { CorrectGridRow(r, true); }, sweep,
            [&](int32_t r) { RestrictGridRow(r); });
    } else {
        Pass(first, last, Nothing, sweep, [&](int32_t r) { RestrictGridRow(r); });
    }
    *budget_ -= 2.0 * static_cast<double>(count_);
    if (moved <= settled_) return moved;  // settled already: nothing to correct
    std::fill(one.u.begin(), one.u.end(), 0.0f);
    const int32_t times = one.count * 3 <= count_ ? 2 : 1;
    for (int32_t t = 0; t < times; ++t) Cycle(0, false, 2);
    // The largest correction bounds every move it makes (the banks' range can only shorten it).
    for (std::size_t k = 0; k < one.count; ++k) moved = std::max(moved, std::fabs(one.u[k]));
    Pass(
        first, last, [&](int32_t r) { CorrectGridRow(r, false); }, sweep, Nothing);
    *budget_ -= 2.0 * static_cast<double>(count_);
    return moved;
}

// One cycle on a level (with start, from the values of the level above instead of its own):
// a sweep and the residual handed up, corrected there (twice when the level above is much
// smaller), the correction brought down, a sweep.
void MembraneFill::Cycle(std::size_t level, bool start, int32_t gamma) {
    MembraneLevel& here = levels_[level];
    if (level + 1 == used_) {
        SolveCoarsest(level);
        return;
    }
    MembraneLevel& coarse = levels_[level + 1];
    std::fill(coarse.b.begin(), coarse.b.end(), 0.0f);
    const auto sweep = [&](int32_t r, bool red) {
        if (level == 0) {
            SweepRow<true>(here, r, red);
        } else {
            SweepRow<false>(here, r, red);
        }
    };
    const auto restrict = [&](int32_t r) {
        if (level == 0) {
            RestrictRow<true>(here, coarse, r);
        } else {
            RestrictRow<false>(here, coarse, r);
        }
    };
    const int32_t first = here.points.FirstRow();
    const int32_t last = here.points.LastRow();
    if (start) {
        Pass(
            first, last, [&](int32_t r) { CorrectRow(here, coarse, r, true); }, sweep, restrict);
    } else {
        Pass(first, last, Nothing, sweep, restrict);
    }
    std::fill(coarse.u.begin(), coarse.u.end(), 0.0f);
    *budget_ -= 2.0 * static_cast<double>(here.count);
    const int32_t times = coarse.count * 3 <= here.count ? gamma : 1;
    for (int32_t t = 0; t < times; ++t) Cycle(level + 1, false, gamma);
    Pass(
        first, last, [&](int32_t r) { CorrectRow(here, coarse, r, false); }, sweep, Nothing);
    *budget_ -= 2.0 * static_cast<double>(here.count);
}

// A red-black sweep of a whole level; returns the largest move.
float MembraneFill::Sweep(std::size_t level) {
    MembraneLevel& here = levels_[level];
    float moved = 0.0f;
    Pass(
        here.points.FirstRow(), here.points.LastRow(), Nothing,
        [&](int32_t r, bool red) {
            moved = std::max(
                moved, level == 0 ? SweepRow<true>(here, r, red) : SweepRow<false>(here, r, red));
        },
        Nothing);
    *budget_ -= static_cast<double>(here.count);
    return moved;
}

// Sweeps until the level settles: at most kMostCoarsestSweeps, fewer on a large coarsest level
// (one whose points nearly all lie by the banks, which settles quickly), so that no solve takes
// more than a few sweeps' worth of a large level.
void MembraneFill::SolveCoarsest(std::size_t level) {
    const std::size_t count = std::max<std::size_t>(1, levels_[level].count);
    const int32_t most = static_cast<int32_t>(
        std::max<std::size_t>(64, std::min<std::size_t>(kMostCoarsestSweeps, 65536 / count)));
    for (int32_t sweep = 0; sweep < most; ++sweep) {
        if (Sweep(level) <= settled_ * 0.25f) break;
    }
}

// One colour of one row of the region in the grid: each point moved towards the mean of the
// neighbours it leans on, over-relaxed by omega, and held within the banks' range (the
// solution lies within it: a harmonic surface takes its extremes on its border). Returns the
// largest move.
float MembraneFill::SweepGridRow(int32_t row, bool red, float omega) {
    float* line = h_ + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_);
    const uint64_t mask = ColourMask(row, red);
    const bool inner = row > 0 && row + 1 < rows_;
    const int32_t cols = cols_;
    float moved = 0.0f;
    const auto update = [&](float* p, float sum, int32_t n) {
        const float old = *p;
        const float next = Held(old + omega * (sum * kReciprocal[n] - old));
        moved = std::max(moved, std::fabs(next - old));
        *p = next;
    };
    region_->ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        const int32_t base = word * 64;
        if (here.bits == ~uint64_t{0} && inner && base > 0 && base + 64 < cols) {
            // A full word off the grid's edges: every point's update is worked out in a loop
            // without bounds or branches, which vectorises (an eighth off a cycle), and those of
            // the colour are taken.
            float next[64];
            float* p = line + base;
            const float lowest = banks_.lowest;
            const float highest = banks_.highest;
            for (int j = 0; j < 64; ++j) {
                const float w = p[j - 1];
                const float e = p[j + 1];
                const float n = p[j - cols];
                const float s = p[j + cols];
                const float sum = (w != kNoHeightKm ? w : 0.0f) + (e != kNoHeightKm ? e : 0.0f) +
                                  (n != kNoHeightKm ? n : 0.0f) + (s != kNoHeightKm ? s : 0.0f);
                const float count =
                    (w != kNoHeightKm ? 1.0f : 0.0f) + (e != kNoHeightKm ? 1.0f : 0.0f) +
                    (n != kNoHeightKm ? 1.0f : 0.0f) + (s != kNoHeightKm ? 1.0f : 0.0f);
                next[j] = HeldWithin(p[j] + omega * (sum / count - p[j]), lowest, highest);
            }
            // Two largest moves kept apart: each waits for the one before.
            float moved0 = 0.0f;
            float moved1 = 0.0f;
            for (int j = FirstOfColour(mask); j < 64; j += 4) {
                moved0 = std::max(moved0, std::fabs(next[j] - p[j]));
                p[j] = next[j];
                moved1 = std::max(moved1, std::fabs(next[j + 2] - p[j + 2]));
                p[j + 2] = next[j + 2];
            }
            moved = std::max(moved, std::max(moved0, moved1));
            return;
        }
        uint64_t todo = here.bits & mask;
        while (todo != 0) {
            const int32_t c = base + LowestBit(todo);
            todo &= todo - 1;
            float* p = line + c;
            float sum;
            const int32_t n = LeanSum(p, row, c, cols, rows_, sum);
            if (n > 0) update(p, sum, n);
        }
    });
    return moved;
}

// The residual of each point of one row of the region, summed into the right-hand side of the
// point of the first level above it.
void MembraneFill::RestrictGridRow(int32_t row) {
    MembraneLevel& one = levels_[0];
    float* into = one.b.data();
    float* line = h_ + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_);
    const int32_t cols = cols_;
    const bool inner = row > 0 && row + 1 < rows_;
    RowRanks parents(one.points, row >> 1);
    region_->ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        const PointWord parent = parents.WordAt(word >> 1);
        const int half = (word & 1) * 32;
        const int32_t base = word * 64;
        const float* p = line + base;
        if (here.bits == ~uint64_t{0} && parent.bits == ~uint64_t{0} && inner && base > 0 &&
            base + 64 < cols) {
            float excess[64];
            for (int j = 0; j < 64; ++j) {
                const float h = p[j];
                const float w = p[j - 1];
                const float e = p[j + 1];
                const float n = p[j - cols];
                const float s = p[j + cols];
                // Selected, then subtracted: the loop has no branch and vectorises.
                excess[j] = ((w != kNoHeightKm ? w : h) - h) + ((e != kNoHeightKm ? e : h) - h) +
                            ((n != kNoHeightKm ? n : h) - h) + ((s != kNoHeightKm ? s : h) - h);
            }
            float* to = into + parent.before + static_cast<std::size_t>(half);
            for (int i = 0; i < 32; ++i) to[i] += excess[2 * i] + excess[2 * i + 1];
            return;
        }
        uint64_t todo = here.bits;
        while (todo != 0) {
            const int j = LowestBit(todo);
            todo &= todo - 1;
            into[RankInWord(parent.bits, parent.before, half + (j >> 1))] +=
                LeanExcess(p + j, row, base + j, cols, rows_);
        }
    });
}

// Adds to (or, with replace, sets) each point of one row of the region the value of the point
// above it, held within the banks' range.
void MembraneFill::CorrectGridRow(int32_t row, bool replace) {
    const MembraneLevel& one = levels_[0];
    const float* from = one.u.data();
    float* line = h_ + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_);
    const float lowest = banks_.lowest;
    const float highest = banks_.highest;
    const float keep = replace ? 0.0f : 1.0f;
    RowRanks parents(one.points, row >> 1);
    region_->ForEachWordInRow(row, [&](int32_t word, PointWord here) {
        const PointWord parent = parents.WordAt(word >> 1);
        const int half = (word & 1) * 32;
        float* p = line + word * 64;
        if (here.bits == ~uint64_t{0} && parent.bits == ~uint64_t{0}) {
            // Each value above lies over two points of the word: a loop that vectorises.
            const float* up = from + parent.before + static_cast<std::size_t>(half);
            for (int i = 0; i < 32; ++i) {
                p[2 * i] = HeldWithin(keep * p[2 * i] + up[i], lowest, highest);
                p[2 * i + 1] = HeldWithin(keep * p[2 * i + 1] + up[i], lowest, highest);
            }
            return;
        }
        uint64_t todo = here.bits;
        while (todo != 0) {
            const int j = LowestBit(todo);
            todo &= todo - 1;
            const float up = from[RankInWord(parent.bits, parent.before, half + (j >> 1))];
            p[j] = HeldWithin(keep * p[j] + up, lowest, highest);
        }
    });
}
