#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 that closes every PNG chunk (ISO 3309, as zlib computes it), over a chunk's type
// and data: size bytes from bytes. size must be below 2^31, as a chunk's type and data are.
// Computed by the PNG encoder's own function, so that writing and checking agree.
uint32_t PngChunkCrc(const unsigned char* bytes, std::size_t size);
