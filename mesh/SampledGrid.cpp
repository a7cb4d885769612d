#include "SampledGrid.h"

#include "OutputSampling.h"

SampledGrid::SampledGrid(int32_t outCols, int32_t outRows) {
    if (outCols <= 0 || outRows <= 0 || terrainGrid.vertices == nullptr || terrainGrid.cols <= 0 ||
        terrainGrid.rows <= 0) {
        return;
    }
    gridRows_.resize(static_cast<std::size_t>(outRows));
    gridCols_.resize(static_cast<std::size_t>(outCols));
    // The column cursor starts afresh on every output row, but it is deterministic: every
    // row picks the same columns, so one table serves them all.
    SamplingCursor rowCursor(terrainGrid.rows, outRows);
    for (int32_t& row : gridRows_) row = rowCursor.Next();
    SamplingCursor colCursor(terrainGrid.cols, outCols);
    for (int32_t& col : gridCols_) col = colCursor.Next();
    outCols_ = outCols;
    outRows_ = outRows;
}
