#pragma once

#include <cstddef>

// Large memory blocks from the C heap, taken the fastest way the platform offers. One file per
// platform implements this: BlockMemoryLinux.cpp offers large blocks for transparent huge
// pages, BlockMemoryPortable.cpp serves every other platform with malloc.

// Returns a block of at least bytes bytes, suitably aligned for any number type, or null when
// memory cannot be had. Its contents are undefined: the caller writes every byte it reads.
void* TakeBlock(std::size_t bytes);

// Returns a block that TakeBlock gave; null is ignored.
void GiveBlock(void* block);
