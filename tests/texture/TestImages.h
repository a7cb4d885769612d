#pragma once

#include <cstdint>
#include <string>

// Small images of each texture type, made in memory for the tests. Pixels follow a pattern of
// the position, so that rows or columns out of place change them.

// PNG, JPEG and 24-bit BMP files as stb's encoders write them (channels 1 to 4).
std::string PngImage(int width, int height, int channels);
std::string JpegImage(int width, int height);
std::string BmpImage(int width, int height);

// A GIF of width x height: a logical screen of that size filled by one image of colour 0,
// after a graphic control extension. The image's code stream is whole and valid.
std::string GifImage(int width, int height);

// A BMP of bitsPerPixel 1, 4 or 8 with a palette of paletteSize colours and the info header
// of headerSize bytes (40, 56, 108 or 124), its rows bottom up, every pixel the colour index;
// with topDown, the rows top down (a negative height).
std::string PaletteBmpImage(int width, int height, int bitsPerPixel, int paletteSize, int index,
                            int headerSize = 40, bool topDown = false);

// Little-endian and big-endian numbers written into bytes at at.
void PutLittle16(std::string& bytes, std::size_t at, uint32_t value);
void PutLittle32(std::string& bytes, std::size_t at, uint32_t value);
void PutBig32(std::string& bytes, std::size_t at, uint32_t value);

// A PNG chunk: length, type, data and its CRC.
std::string PngChunk(const std::string& type, const std::string& data);
