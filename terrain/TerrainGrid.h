#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PointBits.h"

// The height, in km, of a point without height: the sea, or no data at all (the grid's
// noData tells the two apart; every file holds both at this height).
inline constexpr float kNoHeightKm = static_cast<float>(-0.001);

// Points that a reader found without a height, marked while the grid is being made: far below
// any height a terrain can have, so no height is ever taken for one. FillHeightGaps
// (HeightGaps.h) fills them or turns them into kNoHeightKm, marking those it does not fill as
// without data; no grid a reader returns holds any of them.
inline constexpr float kWaterGapKm = -1.0e6f;   // inland water without a height: always filled
inline constexpr float kDataGapKm = -2.0e6f;    // any other point without data: filled if enclosed
inline constexpr float kUncoveredKm = -4.0e6f;  // a cell no input covers: never filled

// Returns a block that TakeHeightBlock gave to the source it came from.
struct HeightBlockRelease {
    void (*give)(void* block) = nullptr;
    void operator()(float* heights) const {
        if (heights != nullptr) give(heights);
    }
};
using HeightBlock = std::unique_ptr<float[], HeightBlockRelease>;

// Where a grid lies on the earth: the outer edges of its cells, in seconds of arc (JGD2011).
// Point (row j, column i) stands for the cell from west + i * (east - west) / cols to the next
// column's edge, rows counted from north down. A grid whose corners give no extent one way
// (equal latitudes in a mesh file) has north == south or east == west.
struct GeoBounds {
    double south = 0;
    double west = 0;
    double north = 0;
    double east = 0;
};

// One input a grid was read from, as its load found it: where it is, and the kind of input
// its content made it ("DEM zip archive", "elevation mesh file": the input identification's
// words), so that whoever reports on a grid tells of its inputs without opening them again.
struct GridInput {
    std::string path;
    std::string kind;
};

// One product of the inputs a grid was joined from (a DEM product such as DEM5A), as its
// load counted it, so that whoever reports on a grid tells what made it.
struct GridProduct {
    std::string name;    // "DEM5A", "DEM10B", ... as the downloads name it
    int64_t tiles = 0;   // the tiles of it that were joined (a tile given twice counted once)
    int64_t points = 0;  // the grid's points whose height it gave, before any gap was filled
    bool interpolated = false;  // coarser than the grid: its heights interpolated between
};

// An elevation grid as a reader makes it: the heights of cols x rows points, row-major, and
// the spacing that places them. The readers return one; whoever asked owns it, passes it on
// by reference and may move it; nothing else keeps it. Positions, normals and texture
// coordinates are not stored: they follow from the spacing (GridLayout.h, SurfaceNormals.h)
// and are made only for the points a model uses.
struct TerrainGrid {
    int32_t cols = 0;         // points per row, column 0 west
    int32_t rows = 0;         // rows, row 0 the first of the file (north for DEMs)
    double cellSizeX = 50.0;  // metres between neighbouring points of a row
    double cellSizeY = 50.0;  // metres between neighbouring rows
    double halfWidth = 0.0;   // km, cellSizeX * cols * 0.0005
    double halfDepth = 0.0;   // km, cellSizeY * rows * 0.0005
    GeoBounds bounds;         // where the cells lie, set with the spacing (SetGridSpacing)
    // The longitude spacing was scaled at the north edge: the first corner of a mesh file's
    // header was its north one. A part of the grid is scaled on the same edge, as a file of
    // that part from the same source would be.
    bool scaledAtNorth = false;
    // The height of each point in km, kNoHeightKm for the sea and points without data;
    // cols * rows floats, row after row. Null while the grid holds no points.
    HeightBlock heights;
    // Rows of a mesh file that had no data line: their points lie where the grid puts them,
    // at the sea marker, facing straight up. Empty when every row had data.
    std::vector<bool> rowWithoutData;
    // The points at kNoHeightKm that are not the sea but have no data (a gap open to the
    // grid's edge or to the sea, a cell no tile covers), by index (row * cols + column): a bit
    // a point, taken only when a grid has such a point (10.5 MB for 84 million points).
    // Rows without data are told by rowWithoutData, not here. WithoutData reads both.
    PointBits noData;
    bool usable = false;            // a reader filled the grid completely
    std::string sourcePath;         // the input it was read from (the first, for a join)
    std::vector<GridInput> inputs;  // every input of its load, in the order given
    // The products it was joined from, finest first (then by name), whatever the order of the
    // inputs; empty for inputs that are not of products (a mesh file).
    std::vector<GridProduct> products;

    std::size_t PointCount() const {
        return static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    }

    // The first height of a row; the row's heights follow it in column order. row lies in
    // 0..rows-1 and the grid holds its block.
    float* Row(int32_t row) const {
        return heights.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
    }

    // The height, km, of the given row and column, both within the grid.
    float Height(int32_t row, int32_t column) const {
        return Row(row)[static_cast<std::size_t>(column)];
    }

    // Whether the row had no data line (mesh files only).
    bool RowWithoutData(int32_t row) const {
        return !rowWithoutData.empty() && rowWithoutData[static_cast<std::size_t>(row)];
    }

    // Whether the point of the given row and column (both within the grid) has no data
    // although it is not the sea: the one rule that tells the two apart, as both lie at
    // kNoHeightKm. A point with a height never has no data.
    bool WithoutData(int32_t row, int32_t column) const {
        return RowWithoutData(row) ||
               noData.Has(static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                          static_cast<std::size_t>(column));
    }

    // Whether any point of the grid has no data (WithoutData).
    bool AnyWithoutData() const { return !rowWithoutData.empty() || !noData.Empty(); }
};

// A grid of cols x rows points with room for their heights, which the caller then sets every
// one of (the block is not cleared). Returns a grid without a block (heights null) when
// memory cannot be had or cols or rows is below 1; the size fields are set either way.
TerrainGrid MakeGrid(int32_t cols, int32_t rows);

// Where height blocks come from. take returns a block of the given number of bytes, or null;
// give returns a block that take gave. The default is TakeBlock and GiveBlock (BlockMemory.h).
// Tests install their own source to count releases or to refuse memory.
struct GridBlockSource {
    void* (*take)(std::size_t bytes);
    void (*give)(void* block);
};

// Installs source for the blocks taken from now on (null restores the default). A block
// already held still goes back to the source that gave it. source must outlive its use.
void SetGridBlockSource(const GridBlockSource* source);
