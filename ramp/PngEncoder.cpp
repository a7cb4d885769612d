#include "PngEncoder.h"

#include <new>

// stb's PNG writer, with internal linkage so that it never meets the copy the glTF writer
// compiles.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

std::string EncodeRgbPng(const uint8_t* pixels, int width, int height) {
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(pixels, 3 * width, width, height, 3, &length);
    if (png == nullptr) throw std::bad_alloc();
    std::string bytes(reinterpret_cast<const char*>(png), static_cast<size_t>(length));
    STBIW_FREE(png);
    return bytes;
}
