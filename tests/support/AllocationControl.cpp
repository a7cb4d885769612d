#include "AllocationControl.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

long allocationsLeft = -1;  // granted before the next one fails; negative: never fail
bool failAlone = false;
bool failureReached = false;
std::size_t largestAllocation = 0;

}  // namespace

void FailAllocationAfter(long granted, bool alone) {
    allocationsLeft = granted;
    failAlone = alone;
    failureReached = false;
}

bool StopFailingAllocations() {
    allocationsLeft = -1;
    return failureReached;
}

std::size_t TakeLargestAllocation() {
    const std::size_t largest = largestAllocation;
    largestAllocation = 0;
    return largest;
}

void* operator new(std::size_t size) {
    if (allocationsLeft == 0) {
        failureReached = true;
        if (failAlone) allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) --allocationsLeft;
    largestAllocation = std::max(largestAllocation, size);
    if (void* block = std::malloc(size > 0 ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
