#pragma once

#include <cstddef>

// Zero-filled memory blocks from the C heap, taken the fastest way the platform offers. One
// file per platform implements this: BlockMemoryLinux.cpp offers large blocks for transparent
// huge pages, BlockMemoryPortable.cpp serves every other platform with calloc.

// Returns a zero-filled block of at least bytes bytes, or null when memory cannot be had.
void* TakeZeroedBlock(std::size_t bytes);

// Returns a block that TakeZeroedBlock gave; null is ignored.
void GiveZeroedBlock(void* block);
