#include "BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

// A joined DEM grid takes hundreds of megabytes, which the reader fills at once. Touching
// such a block in 4 KiB pages costs one page fault each: for the 32 MB of a million points'
// records that was 115 to 160 ms of CPU time in a fresh process on a virtual machine, more
// than ten times the parsing itself. Large blocks are therefore aligned to 2 MiB and offered
// to the kernel for transparent huge pages, which brought the same filling down to about
// 4 ms. Where the kernel has no huge pages to give, the block is simply filled page by page.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* TakeBlock(std::size_t bytes) {
    if (bytes < 2 * kHugePage) return std::malloc(bytes == 0 ? 1 : bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes) return nullptr;  // the rounding wrapped
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void GiveBlock(void* block) {
    std::free(block);
}
