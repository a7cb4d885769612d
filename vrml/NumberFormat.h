#pragma once

#include <cstddef>
#include <cstdint>

// Number formatting for the VRML lists: byte for byte what printf writes for "%*.*f" and
// "%d", without the C locale (the decimal separator is always a full stop) and many times
// faster. Each function writes at out and returns the end of what it wrote; nothing is
// terminated. For speed they store whole blocks: out needs room for the most they can write,
// and bytes past the returned end may be overwritten.

// The room FormatFixed needs at out for any width up to kMaxFixedWidth and any precision up
// to kMaxFixedPrecision (the largest double has 309 integer digits).
constexpr int kMaxFixedWidth = 32;
constexpr int kMaxFixedPrecision = 9;
constexpr std::size_t kMaxFixedLength = 1 + 309 + 1 + kMaxFixedPrecision + kMaxFixedWidth;

// printf("%<width>.<precision>f", value): right-aligned in width blanks, rounded to the
// nearest (ties to even on the exact binary value), a minus sign for every negative value
// including -0.0 and negatives that round to zero, "inf" and "nan" as glibc writes them.
// width 0..kMaxFixedWidth, precision 1..kMaxFixedPrecision.
char* FormatFixed(char* out, double value, int width, int precision);

// printf("%d", value) for any 64-bit value. Needs 20 bytes of room.
char* FormatInt(char* out, int64_t value);
