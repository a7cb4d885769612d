#pragma once

#include <optional>
#include <string>

// A texture image as the binary glTF embeds it: PNG and JPEG files as they are; GIF and BMP
// (the dialog's other texture types) decoded and encoded anew as PNG.
struct EmbeddedImage {
    std::string bytes;
    const char* mimeType;  // "image/png" or "image/jpeg"
};

// Reads the image file at path, its type told by its first bytes, not by its name. Returns
// nullopt when the file cannot be read, is larger than kMaxTextureBytes, is of no type above,
// or does not decode. Throws std::bad_alloc when memory cannot be had.
std::optional<EmbeddedImage> LoadTextureImage(const std::string& path);

constexpr long long kMaxTextureBytes = 512ll << 20;
