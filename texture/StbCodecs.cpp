// The image codecs of stb (Debian's libstb-dev headers), compiled into this library so that it
// builds wherever the headers are, cross builds included. Only the formats the texture chooser
// offers, and PNG, are decoded. Their memory comes from CodecMemory, so that a decode is held
// to its budget; the decoder refuses any side beyond the largest texture on its own as well.
#include "CodecMemory.h"
#include "PngCrc.h"
#include "TextureImage.h"

#define STBI_MALLOC(size) CodecAllocate(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) CodecReallocate(block, oldSize, newSize)
#define STBI_FREE(block) CodecFree(block)
#define STBI_MAX_DIMENSIONS kTextureLimits.maxSide
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#include <stb_image.h>

// The encoder uses a block it asked for without looking (its growing buffers): it must never
// be given nullptr. A block it cannot have throws through it; the budget then gives back the
// blocks it held.
#define STBIW_MALLOC(size) CodecAllocateOrThrow(size)
#define STBIW_REALLOC_SIZED(block, oldSize, newSize) CodecReallocateOrThrow(block, oldSize, newSize)
#define STBIW_FREE(block) CodecFree(block)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

uint32_t PngChunkCrc(const unsigned char* bytes, std::size_t size) {
    return stbiw__crc32(const_cast<unsigned char*>(bytes), static_cast<int>(size));
}
