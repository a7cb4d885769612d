#pragma once

#include <cstdint>
#include <cstring>

// Binary model formats store their numbers little-endian whatever the host. On a
// little-endian host (every platform the program is built for) a number's bytes are copied
// as they lie, one store; elsewhere they are put byte by byte. Each returns the end of what
// it wrote.

inline bool HostIsLittleEndian() {
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);  // folded to a constant by the compiler
    return first == 1;
}

inline char* PutU16(char* p, uint16_t value) {
    if (HostIsLittleEndian()) {
        std::memcpy(p, &value, 2);
    } else {
        p[0] = static_cast<char>(value & 0xFF);
        p[1] = static_cast<char>(value >> 8);
    }
    return p + 2;
}

inline char* PutU32(char* p, uint32_t value) {
    if (HostIsLittleEndian()) {
        std::memcpy(p, &value, 4);
    } else {
        for (int k = 0; k < 4; ++k) p[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    }
    return p + 4;
}

inline char* PutF32(char* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return PutU32(p, bits);
}
