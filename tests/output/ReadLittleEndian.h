#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The tests' own reading of little-endian numbers out of written bytes, byte by byte whatever
// the host, independent of how the writers put them there.

inline uint32_t U32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

inline float F32(const std::string& bytes, std::size_t at) {
    const uint32_t bits = U32(bytes, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
