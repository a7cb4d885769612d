#include "TerrainGrid.h"

#include "BlockMemory.h"

TerrainGrid terrainGrid;

namespace {

const GridBlockSource heapSource{TakeZeroedBlock, GiveZeroedBlock};
const GridBlockSource* currentSource = &heapSource;

// The block must go back to the source that gave it, even if another has been installed since.
void (*giveHeldBlock)(void*) = nullptr;

}  // namespace

void SetGridBlockSource(const GridBlockSource* source) {
    currentSource = source ? source : &heapSource;
}

void AllocateGrid(int32_t cols, int32_t rows) {
    ReleaseGrid();
    if (cols < 1 || rows < 1) return;
    // Counted in 64 bits: the int32 product can overflow, and a byte count that wraps
    // size_t must be refused here rather than handed to the allocator.
    const uint64_t records = (static_cast<uint64_t>(rows) + 2) * (static_cast<uint64_t>(cols) + 2);
    if (records > SIZE_MAX / sizeof(GridVertex)) return;
    void* block = currentSource->take(static_cast<std::size_t>(records) * sizeof(GridVertex));
    if (!block) return;
    terrainGrid.storage = block;
    terrainGrid.vertices = static_cast<GridVertex*>(block);
    giveHeldBlock = currentSource->give;
}

void ReleaseGrid() {
    if (!terrainGrid.storage) return;
    giveHeldBlock(terrainGrid.storage);
    giveHeldBlock = nullptr;
    terrainGrid.storage = nullptr;
    terrainGrid.vertices = nullptr;
}

GridSetAside::GridSetAside() : grid_(terrainGrid), give_(giveHeldBlock) {
    terrainGrid.storage = nullptr;
    terrainGrid.vertices = nullptr;
    giveHeldBlock = nullptr;
}

GridSetAside::~GridSetAside() {
    if (grid_.storage) give_(grid_.storage);
}

void GridSetAside::Restore() {
    ReleaseGrid();
    terrainGrid = grid_;
    giveHeldBlock = give_;
    grid_.storage = nullptr;
    grid_.vertices = nullptr;
}
