#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "OutputBuffer.h"

// The triangles of the outCols x outRows output grid, for the coordIndex field. Output
// vertex (r, c) has the index r * outCols + c. Cell (r, c), r >= 1 and c >= 1, gives two
// triangles, in this order: (v(r-1,c-1), v(r,c-1), v(r-1,c)) and (v(r-1,c), v(r,c-1),
// v(r,c)), counter-clockwise seen from above in the model's frame. Cells go row by row.
// Each triangle is "\t\t%d,%d,%d,-1" on its own line, ",\n" between triangles, "\n" after
// the last.

// One byte per output vertex, by output index: 1 where the sampled grid vertex (same rule
// as the vertex lists) has a height y >= -0.0008 km (not below -0.8 m), 0 where it is sea.
class LandMask {
  public:
    // Samples terrainGrid for the given output size. Returns false, holding nothing, when
    // the memory cannot be had. Sizes <= 0 or a grid without vertices give an empty mask
    // (every vertex counts as sea).
    bool Build(int32_t outCols, int32_t outRows);

    int32_t outCols() const { return outCols_; }
    int32_t outRows() const { return outRows_; }
    // 1 for land at output index k, 0 for sea.
    unsigned char At(int64_t k) const { return bytes_[k]; }

  private:
    std::unique_ptr<unsigned char[]> bytes_;
    int32_t outCols_ = 0;
    int32_t outRows_ = 0;
};

// Every triangle of every cell. Fewer than two output rows or columns: no cell, nothing
// written (not even a line end). Reads nothing but its arguments.
void WriteAllFaces(OutputBuffer& out, int32_t outCols, int32_t outRows);

// Only the triangles with at least one land corner (by mask), then "\n" in every case,
// also when no triangle qualifies or there is no cell.
void WriteLandFaces(OutputBuffer& out, const LandMask& mask);

// Builds the land mask of terrainGrid for the output size and writes as above. Returns false
// and writes nothing when the mask's memory cannot be had.
bool WriteLandFaces(OutputBuffer& out, int32_t outCols, int32_t outRows);
