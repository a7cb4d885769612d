/*
 * Turns an image file into bytes that a glTF can embed. LoadTextureImage reads the whole file into
 * memory, then picks a path by signature: PNG and JPEG bytes are moved out unchanged and
 * undecoded, while GIF and BMP go through ReencodeAsPng. Failed reads, unknown signatures and
 * failed conversions come back as nullopt.
 */
#include "TextureImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The size is tested first so that memcmp stays within a short file.
bool StartsWith(const std::string& bytes, const char* signature, std::size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        // Tested before the append, so bytes never grows past the limit; a file of exactly that
        // size still passes.
        if (static_cast<long long>(bytes.size() + got) > kMaxTextureBytes) return std::nullopt;
        bytes.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

void AppendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Decodes a GIF (its first frame) or BMP and encodes it as PNG with the same channels.
std::optional<std::string> ReencodeAsPng(const std::string& bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    // The last argument, 0, keeps the file's own channel count, so channels also describes the
    // layout of the pixels.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 0),
        stbi_image_free);
    if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4) return std::nullopt;
    std::string png;
    // Rows lie without padding: 100 pixels of 3 channels make a stride of 300 bytes.
    if (stbi_write_png_to_func(AppendToString, &png, width, height, channels, pixels.get(),
                               width * channels) == 0) {
        return std::nullopt;
    }
    return png;
}

}  // namespace

std::optional<EmbeddedImage> LoadTextureImage(const std::string& path) {
    std::optional<std::string> bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    if (StartsWith(*bytes, "\x89PNG\r\n\x1a\n", 8))
        return EmbeddedImage{std::move(*bytes), "image/png"};
    if (StartsWith(*bytes, "\xFF\xD8\xFF", 3))
        return EmbeddedImage{std::move(*bytes), "image/jpeg"};
    if (StartsWith(*bytes, "GIF87a", 6) || StartsWith(*bytes, "GIF89a", 6) ||
        StartsWith(*bytes, "BM", 2)) {
        std::optional<std::string> png = ReencodeAsPng(*bytes);
        if (png) return EmbeddedImage{std::move(*png), "image/png"};
    }
    return std::nullopt;
}
