#pragma once

#include <cstdint>
#include <vector>

#include "TerrainGrid.h"

// The output grid every model format carries: outCols x outRows vertices picked from
// terrainGrid by SamplingCursor, output row after output row, column after column. Output
// vertex (r, c) has the output index r * outCols + c; every writer numbers its vertices so.
class SampledGrid {
  public:
    // Samples terrainGrid for the given output size. Sizes <= 0, or a grid without vertices,
    // give an empty output grid (no vertex). Sizes larger than the grid repeat its last row or
    // column. Throws std::bad_alloc when the index tables' memory cannot be had.
    SampledGrid(int32_t outCols, int32_t outRows);

    int32_t outCols() const { return outCols_; }
    int32_t outRows() const { return outRows_; }
    int64_t VertexCount() const { return static_cast<int64_t>(outCols_) * outRows_; }
    bool Empty() const { return outCols_ == 0; }

    // The grid row of output row r and the grid column of output column c.
    int32_t GridRow(int32_t r) const { return gridRows_[r]; }
    int32_t GridCol(int32_t c) const { return gridCols_[c]; }

    // The first grid vertex of output row r; its column c is RowStart(r)[GridCol(c)].
    const GridVertex* RowStart(int32_t r) const { return terrainGrid.Row(gridRows_[r]); }
    // The grid vertex of output vertex (r, c).
    const GridVertex& Vertex(int32_t r, int32_t c) const { return RowStart(r)[gridCols_[c]]; }

  private:
    int32_t outCols_ = 0;
    int32_t outRows_ = 0;
    std::vector<int32_t> gridRows_;
    std::vector<int32_t> gridCols_;
};
