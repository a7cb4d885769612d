#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DemDocument.h"
#include "Fault.h"
#include "MeshCode.h"
#include "TerrainGrid.h"

// Joining DEM tiles into one grid, each placed by the exact bounds of its mesh code: the grid
// covers the bounding box of the tiles' meshes, row 0 its north row and column 0 its west
// column, at the finest spacing among them. The spacing is that of a mesh file whose first
// corner is the grid's south-west corner and whose second is its north-east corner.
//
// Tiles of one spacing make one layer. Within a layer, where tiles of different meshes
// overlap, the later one's heights win. Between layers, each point takes what the finest layer
// that says something there says: a height or the sea. Where a layer has a tile but no height
// (a point without data) or none at all, the next coarser layer is asked: its heights
// interpolated bilinearly at the point from the four points of its lattice around it (a
// DEM10B tile gives the points of a DEM5A grid between its own, over its whole mesh). A cell
// of four points one of which is the sea or without data gives no height; beyond the layer's
// tiles (past the outer points of its meshes, or where its tuple list leaves cells without a
// word) a point of the cell is left out and the others weighed up in proportion, so that a
// tile's points reach to its mesh's edges as its own cells do. The nearest point of a coarser
// layer decides what it says when it gives no height: the sea, a point without data (that
// point's marker, or kDataGapKm beside a point without a height) or nothing (no tile, or a
// cell its tuple list leaves out). So the order in which tiles of different layers are given
// never changes the grid. Where no layer gives a height, the point keeps the finest layer's
// marker, else no height; last, the points without data are filled as FillHeightGaps does,
// across tile edges (a cell without a tile is never filled, and gaps beside one stay as gaps
// beside the sea do), or with keepGaps all left at kNoHeightKm: the grid holds no marker.
// Every point left without a height that is not the sea (no layer's tile covers it, or its
// gap was not filled) has no data (grid.noData), as the sea has not.
//
// A join is planned from the tiles' heads alone (their type, mesh code and grid size), so that
// every refusal comes before the grid's memory is taken and the heights can then be read one
// document at a time straight into their place: a coarser layer's tiles into a grid of their
// own spacing (at most half the points of the joined grid, all coarser layers together), never
// expanded to the finer spacing before the join is finished.
class TileJoin {
  public:
    // Plans the join of the tiles whose heads are given (heights, if any, are not looked at).
    // Refused, with the reason: no tiles (NoDem), a mesh code that is not one, a tile whose
    // cells are not a whole number of the finest tile's cells each way (MixedResolutions,
    // naming both: no GSI product is, the spacings 0.04", 0.2" and 0.4" nest), tiles whose cells
    // do not line up, tiles of more than kMaxJoinSpacings spacings, coarser layers holding
    // more than half the grid's points, a grid far larger than its tiles (JoinRules.h), a grid
    // of more than 100 million points (these four TooLarge).
    static Result<TileJoin> Plan(const std::vector<DemTile>& heads);

    // A grid of the planned size, bounds and spacing with no height anywhere yet, and the room
    // for the coarser layers' heights; or NotEnoughMemory.
    Result<TerrainGrid> MakeGrid();

    // Puts the heights of tile into its place in grid (made by MakeGrid), or in its layer's.
    // Refused: a tile whose mesh the plan does not hold, a tile whose cells are not those the
    // plan has for its mesh (MixedResolutions), a tile holding more heights than its grid, a
    // second tile of a mesh and spacing already placed that differs from the first (type, grid,
    // startPoint or a height): "two different tiles have the mesh code C: "first source" and
    // "second source"". The same tile given twice is placed once.
    Fault Place(TerrainGrid& grid, const DemTile& tile);

    // Once every tile is placed: gives each point its layer's value as the class comment says,
    // counts the points each product gave (grid.products), fills the gaps (or with keepGaps
    // leaves them without a height), marks the points left without data (grid.noData) and
    // makes the grid usable. The coarser layers' heights are given up. A lack of memory for
    // the fill's scratch (a few bytes a point of the largest gap) or for the marks (a bit a
    // point) throws std::bad_alloc.
    void Finish(TerrainGrid& grid, bool keepGaps);

    int64_t Cols() const { return cols_; }
    int64_t Rows() const { return rows_; }

  private:
    // The tiles of one spacing: a cell spanX / countX seconds of longitude wide and spanY /
    // countY of latitude high (a mesh's extent and a tile's grid), each cell stepX x stepY
    // points of the joined grid.
    struct Layer {
        int64_t spanX = 0;
        int64_t countX = 1;
        int64_t spanY = 0;
        int64_t countY = 1;
        int64_t stepX = 1;
        int64_t stepY = 1;
        MeshBounds bounds{};  // its tiles' meshes together
        int64_t cols = 0;     // its own points over bounds
        int64_t rows = 0;
        int64_t col = 0;  // the joined grid's column and row where bounds begin
        int64_t row = 0;
        std::size_t firstHead = 0;          // its first tile among the heads, to name it
        std::vector<std::string> products;  // the product names of its tiles, sorted
        std::vector<int64_t> tiles;         // each product's tiles placed
        // A coarser layer's heights, cols * rows (the finest layer's are the grid's), with
        // kUnsetKm where no tile has said anything.
        std::vector<float> heights;
        // Each point's product (an index into products), when the layer has more than one.
        std::vector<uint8_t> productOf;
    };

    // One mesh of one layer: where its tile lies within the layer's points, and what was
    // placed there.
    struct MeshPlace {
        MeshBounds bounds;
        std::size_t layer = 0;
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

    // The layer whose cells are those of a tile of cols x rows over bounds, or -1.
    int LayerOf(const MeshBounds& bounds, int64_t cols, int64_t rows) const;
    // Gives each point of grid that the finest layer leaves open what the coarser ones say,
    // adding the points each product gave to points (per layer, per product).
    void MergeLayers(TerrainGrid& grid, std::vector<std::vector<int64_t>>& points) const;

    MeshBounds all_{};
    int64_t cols_ = 0;
    int64_t rows_ = 0;
    std::vector<Layer> layers_;  // finest first
    std::vector<MeshPlace> places_;
};

// The most spacings a join takes: GSI's products have three (0.04", 0.2", 0.4"), and each
// layer costs a look at every point the finer ones leave open.
inline constexpr std::size_t kMaxJoinSpacings = 4;

// Plans, makes, fills and finishes the grid of tiles held with their heights; the refusals of
// Plan and Place, and NotEnoughMemory.
Result<TerrainGrid> JoinDemTiles(const std::vector<DemTile>& tiles, bool keepGaps = false);
