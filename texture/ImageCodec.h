#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ImageStructure.h"

// The image codecs (stb's), one image type at a time: an image whose type is known is given
// to that type's decoder alone, so that a failure carries that decoder's reason. Their memory
// comes from CodecMemory (see there for the budget they keep to).

// What a decoder made of an image.
struct DecodedImage {
    unsigned char* pixels = nullptr;  // rows top down, channels interleaved; nullptr: failed
    int width = 0;
    int height = 0;
    int channels = 0;          // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int bitsPerChannel = 8;    // 8, or 16 for a PNG of 16-bit samples unless asked for 8
    const char* failure = "";  // when pixels is nullptr: the decoder's reason, if it gave one
};

// Decodes bytes as an image of type (the first frame of a GIF) with the channels it has; with
// eightBits, 16-bit samples are made 8-bit. bytes.size() must be below 2^31. The pixels are
// given back with FreeDecodedPixels.
DecodedImage DecodeImage(ImageType type, std::string_view bytes, bool eightBits);

// Gives back the pixels of a DecodedImage (nullptr: nothing).
void FreeDecodedPixels(unsigned char* pixels);

// Appends to png the pixels (8 bits a channel, rows top down, tightly packed) encoded as PNG,
// always the same bytes for the same pixels. Returns false when the encoder failed. Throws
// std::bad_alloc when a block of the encoder's, or png, cannot be had.
bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png);

// The CRC-32 that closes every PNG chunk (ISO 3309, as zlib computes it), over a chunk's type
// and data: size bytes from bytes. size must be below 2^31, as a chunk's type and data are.
// Computed by the PNG encoder's own function, so that writing and checking agree.
uint32_t PngChunkCrc(const unsigned char* bytes, std::size_t size);
