#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fault.h"
#include "GeoTiffFile.h"
#include "TerrainGrid.h"

// Several GeoTIFFs of one pixel size as one grid: the union of their bounds, each raster at its
// place in it, cells that none covers without a height (as the sea).

// Where a raster's row 0 and column 0 lie in the joined grid.
struct RasterPlace {
    int32_t firstRow = 0;
    int32_t firstCol = 0;
};

class RasterJoin {
  public:
    // Plans the join of heads (of the files paths, in the same order; at least one). Refused:
    // pixel sizes that differ by more than a millionth (MixedResolutions, naming both files in
    // its details), rasters whose pixel edges are not on one lattice to a hundredth of a pixel
    // (BadContent), a grid larger than kMaxGeoTiffPoints or spread beyond what
    // a join allows (JoinSpread.h: TooLarge, naming the two files that span it).
    static Result<RasterJoin> Plan(const std::vector<GeoTiffHead>& heads,
                                   const std::vector<std::string>& paths);

    // The joined grid: every point without a height (kNoHeightKm), the spacing set from the
    // union's bounds as every reader sets it (SetGridSpacing, scaled at the south edge).
    // NotEnoughMemory when its block cannot be had.
    Result<TerrainGrid> MakeGrid() const;

    // Raster k's place.
    RasterPlace Place(std::size_t k) const { return places_[k]; }

  private:
    int32_t cols_ = 0;
    int32_t rows_ = 0;
    GeoBounds bounds_;
    std::vector<RasterPlace> places_;
};
