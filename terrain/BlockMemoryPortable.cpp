#include "BlockMemory.h"

#include <cstdlib>

// Without a way to ask for huge pages, calloc is the best zero-filled block: it can hand out
// pages the system has already cleared.
void* TakeZeroedBlock(std::size_t bytes) {
    return std::calloc(1, bytes);
}

void GiveZeroedBlock(void* block) {
    std::free(block);
}
