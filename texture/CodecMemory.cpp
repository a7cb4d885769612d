/*
 * Hands out zeroed blocks, each behind a header, and charges them to the thread's innermost live
 * budget. Allocating links the block into that budget's list and adds its size to the count;
 * freeing steps back from the payload to the header and undoes both. Budgets nest through a
 * thread-local pointer, so they must end on the thread that made them, in reverse order.
 */
#include "CodecMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// Each block starts with its bookkeeping: its size, for the budget's count, and its place in
// the list of the budget's blocks, for giving back what an exception left. Its length keeps
// the payload aligned as malloc's are.
struct alignas(std::max_align_t) CodecMemoryBudget::Block {
    CodecMemoryBudget* owner;  // nullptr when taken outside a budget
    Block* previous;
    Block* next;
    std::size_t size;
};

namespace {

using Block = CodecMemoryBudget::Block;

thread_local CodecMemoryBudget* activeBudget = nullptr;

Block* HeaderOf(void* payload) {
    return reinterpret_cast<Block*>(static_cast<unsigned char*>(payload) - sizeof(Block));
}

}  // namespace

CodecMemoryBudget::CodecMemoryBudget(std::size_t limitBytes)
    : limit_(limitBytes), outer_(activeBudget) {
    activeBudget = this;
}

// Each CodecFree unlinks the list's head, moving blocks_ on until it is null.
CodecMemoryBudget::~CodecMemoryBudget() {
    while (blocks_) CodecFree(reinterpret_cast<unsigned char*>(blocks_) + sizeof(Block));
    activeBudget = outer_;
}

void* CodecAllocate(std::size_t size) {
    CodecMemoryBudget* budget = activeBudget;
    // live_ never passes limit_, so this subtraction cannot wrap, as live_ + size could. With a
    // limit of 100 and 70 live, 30 more are granted and 31 refused; headers are not counted.
    if (budget && size > budget->limit_ - budget->live_) {
        budget->exceeded_ = true;
        return nullptr;
    }
    if (size > SIZE_MAX - sizeof(Block)) return nullptr;
    void* raw = nullptr;
    try {
        raw = ::operator new(sizeof(Block) + size);
    } catch (const std::bad_alloc&) {
        if (budget) budget->exhausted_ = true;
        return nullptr;
    }
    Block* block = new (raw) Block{budget, nullptr, nullptr, size};
    if (budget) {
        block->next = budget->blocks_;
        if (block->next) block->next->previous = block;
        budget->blocks_ = block;
        budget->live_ += size;
    }
    unsigned char* payload = static_cast<unsigned char*>(raw) + sizeof(Block);
    std::memset(payload, 0, size);
    return payload;
}

void* CodecAllocateOrThrow(std::size_t size) {
    void* block = CodecAllocate(size);
    if (!block) throw std::bad_alloc();
    return block;
}

void* CodecReallocate(void* block, std::size_t oldSize, std::size_t newSize) {
    // Both blocks are held during the copy, so the budget needs room for both: growing 40 bytes to
    // 60 under a limit of 90 is refused.
    void* grown = CodecAllocate(newSize);
    if (!grown) return nullptr;
    if (block) std::memcpy(grown, block, oldSize < newSize ? oldSize : newSize);
    CodecFree(block);
    return grown;
}

void* CodecReallocateOrThrow(void* block, std::size_t oldSize, std::size_t newSize) {
    void* grown = CodecReallocate(block, oldSize, newSize);
    if (!grown) throw std::bad_alloc();
    return grown;
}

void CodecFree(void* payload) {
    if (!payload) return;
    Block* block = HeaderOf(payload);
    // The count corrected is that of the block's owner, which need not be the active budget when
    // budgets nest.
    if (CodecMemoryBudget* budget = block->owner) {
        if (block->previous) block->previous->next = block->next;
        if (block->next) block->next->previous = block->previous;
        if (budget->blocks_ == block) budget->blocks_ = block->next;
        budget->live_ -= block->size;
    }
    block->~Block();
    ::operator delete(static_cast<void*>(block));
}
