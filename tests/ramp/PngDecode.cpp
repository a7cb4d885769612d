/*
 * Builds a file-local, PNG-only copy of stb_image, whose static linkage avoids clashes with
 * another copy, and moves the pixels into a vector so that stb's buffer can be freed.
 */
#include "PngDecode.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

std::vector<uint8_t> DecodePng(const std::string& bytes, int& width, int& height, int& channels) {
    stbi_uc* pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    if (pixels == nullptr) return {};
    std::vector<uint8_t> rgb(pixels, pixels + static_cast<size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return rgb;
}
