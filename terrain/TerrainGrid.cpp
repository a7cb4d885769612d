#include "TerrainGrid.h"

#include "BlockMemory.h"

namespace {

const GridBlockSource heapSource{TakeBlock, GiveBlock};
const GridBlockSource* currentSource = &heapSource;

}  // namespace

void SetGridBlockSource(const GridBlockSource* source) {
    currentSource = source ? source : &heapSource;
}

TerrainGrid MakeGrid(int32_t cols, int32_t rows) {
    TerrainGrid grid;
    grid.cols = cols;
    grid.rows = rows;
    if (cols < 1 || rows < 1) return grid;
    // Counted in 64 bits: the int32 product can overflow, and a byte count that wraps
    // size_t must be refused here rather than handed to the allocator.
    const uint64_t points = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
    if (points > SIZE_MAX / sizeof(float)) return grid;
    void* block = currentSource->take(static_cast<std::size_t>(points) * sizeof(float));
    if (!block) return grid;
    grid.heights = HeightBlock(static_cast<float*>(block), HeightBlockRelease{currentSource->give});
    return grid;
}
