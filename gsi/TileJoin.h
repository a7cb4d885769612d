#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DemDocument.h"
#include "Fault.h"
#include "MeshCode.h"
#include "TerrainGrid.h"

// Joining DEM tiles into one grid, each placed by the exact bounds of its mesh code: the grid
// covers the bounding box of the tiles, row 0 its north row and column 0 its west column;
// cells that no tile covers, or whose tile stores no height there, hold kNoHeightKm and have
// no data (grid.noData), as the sea has not. The spacing is that of a mesh file whose first
// corner is the grid's south-west corner and whose second is its north-east corner. Where
// tiles of different meshes overlap, the later one's heights win. Last, the points the tiles
// hold without data are filled as FillHeightGaps does, across tile edges (a cell without a
// tile is never filled, and gaps beside one stay as gaps beside the sea do), or with keepGaps
// all left at kNoHeightKm; those left unfilled have no data too. The grid holds no marker.
//
// A join is planned from the tiles' heads alone (their type, mesh code and grid size), so that
// every refusal comes before the grid's memory is taken and the heights can then be read one
// document at a time straight into their place.
class TileJoin {
  public:
    // Plans the join of the tiles whose heads are given (heights, if any, are not looked at).
    // Refused, with the reason: no tiles (NoDem), a mesh code that is not one, tiles of
    // different resolutions (MixedResolutions, naming both), tiles whose cells do not line up,
    // a grid far larger than its tiles (JoinRules.h; TooLarge), a grid of more than 100
    // million points (TooLarge).
    static Result<TileJoin> Plan(const std::vector<DemTile>& heads);

    // A grid of the planned size, bounds and spacing with no height anywhere yet, or
    // NotEnoughMemory.
    Result<TerrainGrid> MakeGrid() const;

    // Puts the heights of tile into its place in grid (made by MakeGrid). Refused: a tile whose
    // mesh the plan does not hold, a tile holding more heights than its grid, a second tile of a
    // mesh already placed that differs from the first (type, grid, startPoint or a height):
    // "two different tiles have the mesh code C: "first source" and "second source"". The same
    // tile given twice is placed once.
    Fault Place(TerrainGrid& grid, const DemTile& tile);

    // Once every tile is placed: fills the gaps (or with keepGaps leaves them without a
    // height), marks the points left without data (grid.noData) and makes the grid usable. A
    // lack of memory for the fill's scratch (a few bytes a point of the largest gap) or for
    // the marks (a bit a point) throws std::bad_alloc.
    void Finish(TerrainGrid& grid, bool keepGaps) const;

    int64_t Cols() const { return cols_; }
    int64_t Rows() const { return rows_; }

  private:
    // One mesh of the plan: where its tile lies, and what was placed there.
    struct MeshPlace {
        MeshBounds bounds;
        int64_t row = 0;
        int64_t col = 0;
        bool placed = false;
        // What identifies the tile placed: it and a second tile of the mesh are one tile
        // when all of these agree.
        std::string type;
        int32_t cols = 0;
        int32_t rows = 0;
        int64_t start = 0;
        std::size_t count = 0;
        uint64_t heightsDigest = 0;
        std::string source;
    };

    MeshBounds all_{};
    int64_t cols_ = 0;
    int64_t rows_ = 0;
    std::vector<MeshPlace> places_;
};

// Plans, makes, fills and finishes the grid of tiles held with their heights; the refusals of
// Plan and Place, and NotEnoughMemory.
Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps = false);
