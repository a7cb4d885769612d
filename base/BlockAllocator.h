#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "BlockMemory.h"

// An allocator that takes its memory from TakeBlock, so that a container holding millions of
// records (the prepared mesh's vertices) gets the same large pages as the grid's block instead
// of being faulted in 4 KiB at a time. Reserve before filling: a vector that grows by steps
// takes and gives a block at each step.
template <typename T>
struct BlockAllocator {
    using value_type = T;

    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}

    // Throws std::bad_alloc when the block cannot be had, as std::allocator does.
    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = TakeBlock(count * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) { GiveBlock(block); }

    // A record made without a value is left as memory gives it (default-initialised, so a
    // plain record is not set): resize() of millions of records then costs no pass that
    // zeroes them, and the pages are first touched by whoever fills them. The caller writes
    // every record it reads.
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

template <typename T, typename U>
bool operator==(const BlockAllocator<T>&, const BlockAllocator<U>&) {
    return true;
}

template <typename T, typename U>
bool operator!=(const BlockAllocator<T>&, const BlockAllocator<U>&) {
    return false;
}
