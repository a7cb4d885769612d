#pragma once

// What the process holds in memory, as Linux tells it (/proc/self/status), for tests that hold
// an input's cost to a ceiling.

// The peak resident memory since the last call, in bytes (the kernel's high-water mark, reset
// through clear_refs).
long TakePeakResident();

// The resident memory now, in bytes.
long Resident();
