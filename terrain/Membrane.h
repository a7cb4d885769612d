#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PointWords.h"

// The marker of the points of the region being filled: below every height and every other
// marker of a gap, and never left in a grid.
inline constexpr float kFillingKm = -3.0e6f;

// What the heights beside a region say, gathered while its points are marked: their range,
// their sum and count (once for each link from a point of the region to one), and the
// region's points and those beside no height.
struct RegionBanks {
    float lowest = 0.0f;
    float highest = 0.0f;
    double sum = 0.0;
    std::size_t contacts = 0;
    std::size_t points = 0;
    std::size_t inner = 0;

    void Clear() { *this = RegionBanks{}; }

    // Adds the points first .. last of row r of heightsKm (cols x rows), a run of a region's
    // points: every point beside it either is a height, or kNoHeightKm, or is marked as a gap
    // (by reader or kFillingKm).
    void AddRun(const float* heightsKm, int32_t cols, int32_t rows, int32_t r, int32_t first,
                int32_t last);
};

// One coarser level of a region being filled: its points, each standing for the 2 x 2 points
// below it, and for each a value, a right-hand side and the weights of its links to its east
// and south neighbours and to the banks.
struct MembraneLevel {
    PointWords points;
    std::size_t count = 0;
    std::size_t inner = 0;  // points without a link to the banks
    std::vector<float> u;   // heights, or corrections to the heights of the level below, km
    std::vector<float> b;   // the banks' heights times their links, or a residual
    // The first level above the grid: per point its links east and south (0 to 2 each) and to
    // the banks (0 to 8), in one byte, a quarter of what the weights take above it.
    std::vector<uint8_t> packed;
    std::vector<float> east, south, banks;  // the levels above the first
};

// Fills one region of a grid at a time with the membrane (Laplace) surface spanned by the
// heights beside it, by multigrid: the region's levels, each of 2 x 2 points of the one
// below, are solved from the coarsest down, each level starting from the one above it and
// corrected by those above in cycles, so that the cost follows the region's points whatever
// its width. Its memory is kept for the next region.
class MembraneFill {
  public:
    // heightsKm holds cols x rows heights, row-major, as FillHeightGaps takes them; region's
    // points (4-connected) are kFillingKm there, no other point beside them is a marker of a
    // gap, and banks is what RegionBanks gathered of them. Each point of region becomes the mean of
    // its neighbours (beyond the grid's edge and at kNoHeightKm points the surface is left free),
    // within the lowest and highest height beside the region, never kNoHeightKm; a region beside no
    // height at all becomes kNoHeightKm. budget is the number of point updates the fill of the grid
    // may still take, lowered by what this region takes: when it has run out, a region gets two
    // cycles (a narrow one sixteen sweeps) and keeps a smoothed surface rather than the settled
    // one.
    void Fill(float* heightsKm, int32_t cols, int32_t rows, const PointWords& region,
              const RegionBanks& banks, double& budget);

  private:
    void BuildFirstLevel();
    void BuildLevelAbove(std::size_t below);
    void SolveNarrow();
    double Width() const;
    void SolveByLevels();

    float GridCycle(bool start);
    float SweepGridRow(int32_t row, bool red, float omega);
    void RestrictGridRow(int32_t row);
    void CorrectGridRow(int32_t row, bool replace);
    void Cycle(std::size_t level, bool start, int32_t gamma);
    float Sweep(std::size_t level);
    void SolveCoarsest(std::size_t level);

    float Held(float height) const;

    float* h_ = nullptr;
    int32_t cols_ = 0;
    int32_t rows_ = 0;
    const PointWords* region_ = nullptr;
    double* budget_ = nullptr;
    std::size_t count_ = 0;  // points of the region
    RegionBanks banks_;
    float settled_ = 0.0f;  // a sweep that moves no point further is settled
    std::vector<MembraneLevel> levels_;
    std::size_t used_ = 0;  // levels_ in use for this region
};
