#include "BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

// The largest grid takes a 32 MB block that the reader fills at once. Touching it in 4 KiB
// pages costs one page fault each: 115 to 160 ms of CPU time for the whole block in a fresh
// process on a virtual machine, more than ten times the parsing itself (8 ms,
// LoadLargestSheet in bench/TerrainBench.cpp). Large blocks are therefore aligned to 2 MiB and
// offered to the kernel for transparent huge pages, which brings the filling down to about
// 4 ms (FillBlockOnly). Where the kernel has no huge pages to give, the same block is simply
// filled page by page (70 to 90 ms).
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* TakeZeroedBlock(std::size_t bytes) {
    if (bytes < 2 * kHugePage) return std::calloc(1, bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes) return nullptr;  // the rounding wrapped
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE);
    std::memset(block, 0, rounded);
    return block;
}

void GiveZeroedBlock(void* block) {
    std::free(block);
}
