/*
 * Passes blocks through malloc and free; zero bytes become one, so null means failure.
 */
#include "BlockMemory.h"

#include <cstdlib>

void* TakeBlock(std::size_t bytes) {
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void GiveBlock(void* block) {
    std::free(block);
}
