#pragma once

#include <cstddef>

// A test program that links this has its allocation functions (operator new and delete)
// replaced by ones that count, and that can be told to fail, so that each allocation of a
// whole operation can be made to fail in turn, wherever it happens.

// The allocation after the next granted ones fails with std::bad_alloc. With alone, only that
// one: memory is there again for what follows, as when one large request cannot be met.
// Otherwise every allocation from it on fails, as when memory has run out.
void FailAllocationAfter(long granted, bool alone);

// Allocations succeed again; returns whether the one told to fail was reached.
bool StopFailingAllocations();

// The largest single allocation since the last call (0 when none).
std::size_t TakeLargestAllocation();

// The most bytes held at once through the allocation functions since the last call, beyond
// those held at that call: what an operation between two calls costs in memory at its peak,
// wherever it takes it.
std::size_t TakePeakHeldBytes();
