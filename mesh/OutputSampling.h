#pragma once

#include <cstdint>

// The one rule by which the output grid picks grid vertices, shared by the vertex lists and
// the land mask so that both pick exactly the same vertices.
//
// Output index k (0, 1, 2, ...) along one direction maps to the grid index reached by
// starting at 0.1 and adding gridSize / outSize once per step, each addition rounded to
// double, the position truncated toward zero. The repeated addition matters: 0.1 + k * step
// computed directly picks a different index for many pairs of sizes (11 -> 10: the tenth
// position is 9.999999999999998 by addition, 10.0 directly).
//
// Output sizes larger than the grid would carry the position past the last grid index (from
// about ten times the grid size on); the index is clamped to gridSize - 1 so that no size
// ever reads outside the grid.
class SamplingCursor {
  public:
    // gridSize >= 1 and outSize >= 1.
    SamplingCursor(int32_t gridSize, int32_t outSize)
        : step_(static_cast<double>(gridSize) / static_cast<double>(outSize)),
          last_(gridSize - 1) {}

    // The grid index of the next output index; the first call gives 0.
    int32_t Next() {
        // The position never goes below 0.1; the comparison also keeps the conversion of a
        // position beyond the int range defined.
        int32_t index =
            position_ < static_cast<double>(last_) ? static_cast<int32_t>(position_) : last_;
        position_ += step_;
        return index;
    }

  private:
    double position_ = 0.1;
    double step_;
    int32_t last_;
};
