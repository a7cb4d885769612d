#pragma once

#include <cstdint>
#include <string>

// An 8-bit RGB image, width x height pixels of three bytes row after row, as PNG bytes (stb's
// writer: each row filtered as suits it, then deflated). Throws std::bad_alloc when memory
// cannot be had.
std::string EncodeRgbPng(const uint8_t* pixels, int width, int height);
