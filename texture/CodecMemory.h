#pragma once

#include <cstddef>

// The memory the image codecs work in. Every block they take comes from the functions below
// (the codecs are compiled to call them instead of malloc), so that
//   - a decode or encode can be held to a budget: a block that would pass it is refused;
//   - the blocks come from operator new, which tests count and fail;
//   - a codec that is left by an exception leaves no block behind;
//   - every block starts as zeros: the JPEG decoder of this version reads parts of its state
//     that a damaged file never set (a Huffman table no segment defined), and must find the
//     same harmless zeros on every run, not what the block held before.
//
// The decoder checks every block it asks for and fails cleanly without one: it is refused
// with nullptr. The encoder does not check the blocks of its growing buffers: it is never
// given nullptr, and a block it cannot have throws std::bad_alloc through it instead, after
// which the budget gives back what the encoder still held.
class CodecMemoryBudget {
  public:
    // A budget of limitBytes for the calling thread's codecs while it lives.
    explicit CodecMemoryBudget(std::size_t limitBytes);
    // Gives back every block taken under this budget and still held.
    ~CodecMemoryBudget();
    CodecMemoryBudget(const CodecMemoryBudget&) = delete;
    CodecMemoryBudget& operator=(const CodecMemoryBudget&) = delete;

    // Whether a block was refused because the budget would have been passed.
    bool Exceeded() const { return exceeded_; }
    // Whether a block within the budget could not be had from the system.
    bool Exhausted() const { return exhausted_; }

    struct Block;  // the bookkeeping before each block

  private:
    friend void* CodecAllocate(std::size_t size);
    friend void CodecFree(void* block);

    std::size_t limit_;
    std::size_t live_ = 0;     // bytes of the blocks taken and not yet given back
    Block* blocks_ = nullptr;  // those blocks, the latest first
    bool exceeded_ = false;
    bool exhausted_ = false;
    CodecMemoryBudget* outer_;  // the budget this one stands in for, if any
};

// A block of size bytes, all zero, aligned as malloc aligns; nullptr when the thread's budget
// would be passed or the system has no memory left. Outside a budget, limited by the system
// alone.
void* CodecAllocate(std::size_t size);

// As CodecAllocate, but throws std::bad_alloc instead of returning nullptr.
void* CodecAllocateOrThrow(std::size_t size);

// A block of newSize bytes holding the first oldSize (the block's size) bytes of block, which
// is given back; nullptr, leaving block as it was, when the new one cannot be had. A null
// block is allocated anew.
void* CodecReallocate(void* block, std::size_t oldSize, std::size_t newSize);

// As CodecReallocate, but throws std::bad_alloc instead of returning nullptr.
void* CodecReallocateOrThrow(void* block, std::size_t oldSize, std::size_t newSize);

// Gives block back (nullptr: nothing). A block taken under a budget must be given back while
// that budget lives (or is given back by its end).
void CodecFree(void* block);
