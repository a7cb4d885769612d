#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One mesh point: eight 32-bit floats in this order (the layout is part of the contract).
struct GridVertex {
    float x;   // position along a row, km; falls by cellSizeX / 1000 from one column to the next
    float y;   // height, km, y up; -0.001 marks a point without height (sea)
    float z;   // position across the rows, km; rises by cellSizeY / 1000 from one row to the next
    float nx;  // unit surface normal
    float ny;
    float nz;
    float t;  // texture coordinate across the rows: 1 on the first row, 0 on the last
    float s;  // texture coordinate along a row: 0 on the first column, 1 on the last
};
static_assert(sizeof(GridVertex) == 8 * sizeof(float), "GridVertex is eight packed floats");

// The height, in km, of a point without height: the sea, or no data at all.
inline constexpr float kNoHeightKm = static_cast<float>(-0.001);

// The one elevation grid of the process, row-major: Vertex(row, column) is the point of the
// given column in the given row.
struct TerrainGrid {
    int32_t cols = 0;         // points per row; 10 to 999 once a header has been accepted
    int32_t rows = 0;         // number of rows, as the header gives it
    double cellSizeX = 50.0;  // metres between neighbouring points of a row
    double cellSizeY = 50.0;  // metres between neighbouring rows
    double halfWidth = 0.0;   // km, cellSizeX * cols * 0.0005
    double halfDepth = 0.0;   // km, cellSizeY * rows * 0.0005
    // The vertex block: (rows + 2) * (cols + 2) zero-filled records, owned by the grid and
    // fixed in place until ReleaseGrid. Both are null when there is no block.
    void* storage = nullptr;
    GridVertex* vertices = nullptr;
    int32_t loaded = 0;  // 0: no usable grid; -1: a grid is loaded (only zero/non-zero is tested)
    std::string sourcePath;  // path of the last successful load; empty otherwise

    // The first vertex of a row; the row's points follow it in column order. row lies in
    // 0..rows-1 and the block is held.
    GridVertex* Row(int32_t row) const {
        return vertices + static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
    }

    // The vertex of the given row and column, both within the grid, the block held.
    GridVertex& Vertex(int32_t row, int32_t column) const {
        return Row(row)[static_cast<std::size_t>(column)];
    }
};

// The process-wide grid; every module reaches this one instance directly.
extern TerrainGrid terrainGrid;

// Releases any block, then takes a zero-filled block of (rows + 2) * (cols + 2) records for
// the given size. When memory cannot be had (or cols or rows is below 1), storage and
// vertices stay null; callers test vertices before writing.
void AllocateGrid(int32_t cols, int32_t rows);

// Returns the block, if there is one, and sets storage and vertices to null. Does nothing
// without a block.
void ReleaseGrid();

// Holds the grid (its block and every field) aside while a new one is read, so that a failed
// read can put it back exactly as it was. While held aside, terrainGrid has no block; its
// fields stay as they were until the reader sets them.
class GridSetAside {
  public:
    GridSetAside();
    // Returns the held block to the source that gave it, unless Restore put it back.
    ~GridSetAside();
    GridSetAside(const GridSetAside&) = delete;
    GridSetAside& operator=(const GridSetAside&) = delete;

    // Releases terrainGrid's block, if any, and puts the held grid back in its place.
    void Restore();

  private:
    TerrainGrid grid_;
    void (*give_)(void*) = nullptr;
};

// Where vertex blocks come from. take returns a zero-filled block of the given number of bytes
// or null; give returns a block that take gave. The default is TakeZeroedBlock and
// GiveZeroedBlock (BlockMemory.h).
// Tests install their own source to count releases or to refuse memory.
struct GridBlockSource {
    void* (*take)(std::size_t bytes);
    void (*give)(void* block);
};

// Installs source for the blocks taken from now on (null restores the default). A block
// already held is still returned to the source that gave it. source must outlive its use.
void SetGridBlockSource(const GridBlockSource* source);
