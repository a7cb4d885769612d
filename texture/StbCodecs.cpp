// The image codecs of stb (Debian's libstb-dev headers), compiled into this library so that it
// builds wherever the headers are, cross builds included. Only the formats the texture chooser
// offers, and PNG, are decoded. Their memory comes from CodecMemory, so that a decode is held
// to its budget; the decoder refuses any side beyond the largest texture on its own as well.
#include "CodecMemory.h"
#include "ImageCodec.h"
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

#include <cstdint>
#include <string>

namespace {

void AppendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

// stbi_load_from_memory tries every decoder in turn, and a decoder that fails without a
// reason of its own leaves the reason of an earlier one's test ("bad png sig" for a JPEG).
// This is its body with the type's decoder called directly.
DecodedImage DecodeImage(ImageType type, std::string_view bytes, bool eightBits) {
    stbi__context context;
    stbi__start_mem(&context, reinterpret_cast<const stbi_uc*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    stbi__result_info info{};
    info.bits_per_channel = 8;
    info.channel_order = STBI_ORDER_RGB;
    stbi__g_failure_reason = "";
    DecodedImage image;
    void* pixels = nullptr;
    switch (type) {
        case ImageType::Png:
            pixels =
                stbi__png_load(&context, &image.width, &image.height, &image.channels, 0, &info);
            break;
        case ImageType::Jpeg:
            pixels =
                stbi__jpeg_load(&context, &image.width, &image.height, &image.channels, 0, &info);
            break;
        case ImageType::Gif:
            pixels =
                stbi__gif_load(&context, &image.width, &image.height, &image.channels, 0, &info);
            break;
        case ImageType::Bmp:
            pixels =
                stbi__bmp_load(&context, &image.width, &image.height, &image.channels, 0, &info);
            break;
        case ImageType::Unknown:
            stbi__g_failure_reason = "unknown image type";
            break;
    }
    if (pixels && info.bits_per_channel != 8 && eightBits) {
        pixels = stbi__convert_16_to_8(static_cast<stbi__uint16*>(pixels), image.width,
                                       image.height, image.channels);
        info.bits_per_channel = 8;
    }
    image.pixels = static_cast<unsigned char*>(pixels);
    image.bitsPerChannel = info.bits_per_channel;
    if (!image.pixels && stbi__g_failure_reason) image.failure = stbi__g_failure_reason;
    return image;
}

void FreeDecodedPixels(unsigned char* pixels) {
    stbi_image_free(pixels);
}

bool EncodePng(const unsigned char* pixels, int width, int height, int channels, std::string& png) {
    // The encoder's blocks are taken under a budget of their own, without a limit (the images
    // it is given are bounded by their size limits), so that a block it cannot have
    // (std::bad_alloc through the encoder) leaves none of the others held, whoever calls it.
    const CodecMemoryBudget encoderBlocks(SIZE_MAX);
    return stbi_write_png_to_func(AppendToString, &png, width, height, channels, pixels,
                                  width * channels) != 0;
}

uint32_t PngChunkCrc(const unsigned char* bytes, std::size_t size) {
    return stbiw__crc32(const_cast<unsigned char*>(bytes), static_cast<int>(size));
}
