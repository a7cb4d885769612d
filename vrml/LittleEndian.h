#pragma once

#include <cstdint>
#include <cstring>

// Binary model formats store their numbers little-endian whatever the host; these put them
// byte by byte (compilers turn the loop into one store on little-endian hosts). Each returns
// the end of what it wrote.

inline char* PutU16(char* p, uint16_t value) {
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>(value >> 8);
    return p + 2;
}

inline char* PutU32(char* p, uint32_t value) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    return p + 4;
}

inline char* PutF32(char* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return PutU32(p, bits);
}
