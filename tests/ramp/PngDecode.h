#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes PNG bytes with stb's reader into RGB pixels; empty when they do not decode. width
// and height get the image's size, channels the channels the file holds.
std::vector<uint8_t> DecodePng(const std::string& bytes, int& width, int& height, int& channels);
