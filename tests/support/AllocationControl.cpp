#include "AllocationControl.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

namespace {

// The figures below are kept under one lock: the code under test allocates on threads of its
// own (the encoders' pieces, the mesh's parts), and the counts must add up whichever thread
// allocates. Which allocation is the one told to fail then depends on the threads' order.
std::mutex figuresLock;
long allocationsLeft = -1;  // granted before the next one fails; negative: never fail
bool failAlone = false;
bool failureReached = false;
std::size_t largestAllocation = 0;
std::size_t heldBytes = 0;
std::size_t peakHeldBytes = 0;
std::size_t heldAtLastCall = 0;

// Each block carries its size in front, so that its release can be counted; the room keeps
// the block's alignment that of malloc.
constexpr std::size_t kSizeRoom = alignof(std::max_align_t);

}  // namespace

void FailAllocationAfter(long granted, bool alone) {
    const std::lock_guard<std::mutex> hold(figuresLock);
    allocationsLeft = granted;
    failAlone = alone;
    failureReached = false;
}

bool StopFailingAllocations() {
    const std::lock_guard<std::mutex> hold(figuresLock);
    allocationsLeft = -1;
    return failureReached;
}

std::size_t TakeLargestAllocation() {
    const std::lock_guard<std::mutex> hold(figuresLock);
    const std::size_t largest = largestAllocation;
    largestAllocation = 0;
    return largest;
}

std::size_t TakePeakHeldBytes() {
    const std::lock_guard<std::mutex> hold(figuresLock);
    const std::size_t peak = peakHeldBytes - std::min(peakHeldBytes, heldAtLastCall);
    peakHeldBytes = heldBytes;
    heldAtLastCall = heldBytes;
    return peak;
}

void* operator new(std::size_t size) {
    {
        const std::lock_guard<std::mutex> hold(figuresLock);
        if (allocationsLeft == 0) {
            failureReached = true;
            if (failAlone) allocationsLeft = -1;
            throw std::bad_alloc();
        }
        if (allocationsLeft > 0) --allocationsLeft;
        largestAllocation = std::max(largestAllocation, size);
    }
    if (size > std::numeric_limits<std::size_t>::max() - kSizeRoom) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(std::malloc(size + kSizeRoom));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    const std::lock_guard<std::mutex> hold(figuresLock);
    heldBytes += size;
    peakHeldBytes = std::max(peakHeldBytes, heldBytes);
    return block + kSizeRoom;
}

void operator delete(void* block) noexcept {
    if (!block) return;
    unsigned char* start = static_cast<unsigned char*>(block) - kSizeRoom;
    std::size_t size = 0;
    std::memcpy(&size, start, sizeof size);
    {
        const std::lock_guard<std::mutex> hold(figuresLock);
        heldBytes -= size;
    }
    std::free(start);
}

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

// The other forms, so that every block is taken and given back by the functions above: a
// sanitizer's run-time brings forms of its own, which know nothing of the size in front.
void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}

void operator delete[](void* block) noexcept {
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}
