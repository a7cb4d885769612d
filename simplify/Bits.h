#pragma once

#include <cstdint>

// Bits of 64-bit words, portably (C++17 has neither std::popcount nor std::countr_zero).

// The number of set bits of x: bits summed in pairs, nibbles and bytes, the bytes added by one
// multiplication.
inline uint32_t BitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<uint32_t>((x * 0x0101010101010101u) >> 56);
}

// The place of the lowest set bit of x, x not 0: the bit alone, times a de Bruijn number, gives
// a distinct top six bits for each place.
inline uint32_t LowestBit(uint64_t x) {
    static constexpr uint8_t kPlace[64] = {
        0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
        43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
        44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
    return kPlace[((x & (~x + 1)) * 0x03f79d71b4cb0a89u) >> 58];
}

// The first set bit of the bit row bits (bit k of word k / 64) in first..last, or -1.
inline int32_t FirstBitIn(const uint64_t* bits, int32_t first, int32_t last) {
    if (first > last) return -1;
    int32_t w = first >> 6;
    const int32_t lastWord = last >> 6;
    uint64_t word = bits[w] & (~uint64_t{0} << (first & 63));
    for (;;) {
        if (w == lastWord) word &= ~uint64_t{0} >> (63 - (last & 63));
        if (word != 0) return 64 * w + static_cast<int32_t>(LowestBit(word));
        if (w == lastWord) return -1;
        word = bits[++w];
    }
}
