#include "TerrainGrid.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

TerrainGrid terrainGrid;

namespace {

// The largest grid takes a 32 MB block that the reader fills at once. Touching it in 4 KiB
// pages costs one page fault each: about 100 ms for the whole block on a virtual machine,
// twenty times the parsing itself. Large blocks are therefore aligned to 2 MiB and offered to
// the kernel for transparent huge pages, which brings the filling down to a few ms
// (bench/TerrainBench.cpp, LoadLargestSheet). Where huge pages are not to be had, the same
// block is simply filled page by page.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* TakeFromHeap(std::size_t bytes) {
    if (bytes < 2 * kHugePage) return std::calloc(1, bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return nullptr;
#if defined(__linux__)
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    std::memset(block, 0, rounded);
    return block;
}

void GiveToHeap(void* block) {
    std::free(block);
}

const GridBlockSource heapSource{TakeFromHeap, GiveToHeap};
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
