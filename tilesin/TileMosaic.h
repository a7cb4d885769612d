#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fault.h"
#include "TerrainGrid.h"
#include "TileName.h"

// Elevation tiles of one zoom as one grid in geographic degrees. The tiles' pixels lie on the
// Web Mercator lattice: even in longitude, uneven in latitude. The grid keeps their columns,
// one a pixel, and takes rows evenly spaced in latitude over the tiles' extent at the pixels'
// own spacing where the tiles' middle lies (square cells there, as the pixels are), so that
// every model, and the GeoTIFF, puts each height at its true place. A row's heights are
// interpolated linearly between the two pixel rows around its latitude: the bilinear
// interpolation of the pixels, whose column weight is always 0, since each column of the grid
// is a column of pixels. A height interpolated from a pixel without data has none either.
// Tiles are placed in any order with the same result, each one in memory at a time.

// One tile of a set: where it lies, and where it came from, for the faults that name it.
struct MosaicTile {
    TileKey key;
    std::string path;    // the input it is, or lies in
    std::string member;  // its name inside the input (a zip's member, a folder's file); or empty
};

// The most points the grid of a tile set may hold: 100 million, as a DEM join's (1525 tiles).
inline constexpr int64_t kMaxMosaicPoints = 100'000'000;

class TileMosaic {
  public:
    // Plans the grid of tiles (at least one). Refused, before any memory but a few bytes a
    // tile is taken: tiles of another zoom than the first's (BadContent, naming the odd one,
    // "a zoom 14 tile cannot be joined with the zoom 15 tiles of ..."), a tile given twice
    // (BadContent, naming the second, "the tile 15/x/y is given twice: ... and ..."), a grid of
    // more than kMaxMosaicPoints (TooLarge), or tiles spread farther apart than a join allows
    // (JoinSpread.h: TooLarge, naming the two farthest apart). A fault naming one tile has its
    // path and leads its text with the member.
    static Result<TileMosaic> Plan(const std::vector<MosaicTile>& tiles);

    // The grid: every point without a height (kNoHeightKm), the bounds those of the tiles
    // (in seconds of arc, JGD2011 taken as the tiles' WGS 84) and the spacing set from them
    // as every reader sets it (SetGridSpacing, scaled at the south edge). NotEnoughMemory
    // when its block cannot be had.
    Result<TerrainGrid> MakeGrid() const;

    // Puts the heights of tile k (kTilePoints of them in km, as ReadTileHeights gives them)
    // into grid (made by MakeGrid): every point whose two pixel rows lie in the tile. The
    // tile's first and last rows are kept for the points between it and its neighbours.
    void Place(std::size_t k, const float* heightsKm, TerrainGrid& grid);

    // Once every tile is placed: the points between tiles, from the rows kept (beside a
    // place without a tile, no height), then the points without data filled or kept as
    // FillHeightGaps says.
    void Finish(TerrainGrid& grid, bool keepGaps);

  private:
    int64_t firstX_ = 0, firstY_ = 0;
    int32_t tileCols_ = 0, tileRows_ = 0;
    int32_t cols_ = 0, rows_ = 0;
    GeoBounds bounds_;
    std::vector<int32_t> tileAt_;   // tile index at each place, row-major; -1 without one
    std::vector<int32_t> placeOf_;  // each tile's place
    std::vector<int32_t> rowA_;     // each grid row's upper pixel row, from the set's top
    std::vector<float> rowWeight_;  // and the weight of the pixel row below it
    std::vector<float> edges_;      // each tile's first and last pixel rows, once placed
};
