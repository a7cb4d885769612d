#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Fault.h"

// A texture image as the binary glTF embeds it: PNG and JPEG files as they are; GIF and BMP
// (the dialog's other texture types) decoded and encoded anew as PNG.
struct EmbeddedImage {
    std::string bytes;
    const char* mimeType;  // "image/png" or "image/jpeg"
};

// What a texture may cost. An image is refused before any decoding when it is larger than
// glTF viewers take: GPUs take textures of up to 16384 pixels on a side, and 16777216 pixels
// (4096 x 4096, or 16384 x 1024) are what WebGL takes on every device. Within that, the
// codecs take at most about 16 bytes a pixel (a PNG of 16-bit RGBA; a GIF 9), so their budget
// holds any image that passes.
struct TextureLimits {
    int64_t maxSide;         // pixels on either side
    int64_t maxPixels;       // width times height
    std::size_t codecBytes;  // the codecs' working memory at any one time
};
constexpr TextureLimits kTextureLimits{16384, int64_t{1} << 24, std::size_t{512} << 20};

// The largest texture file read: 512 MiB.
constexpr long long kMaxTextureBytes = 512ll << 20;

// Reads the texture image file at path (UTF-8) for embedding: its type is told by its first
// bytes, not by its name. Only a regular file is read (a link to one is followed); it is
// opened without waiting, so a pipe or device is refused at once and never read.
//
// Before anything is decoded the image's structure is walked (see ReadImageStructure) and its
// size checked against kTextureLimits; PNG and JPEG images are then decoded once to check
// that they decode (and embedded as they are), GIF and BMP ones decoded and encoded as PNG.
// The same file always gives the same bytes.
//
// Returns a Fault of kind TextureUnreadable, with path and details {path's file name} and a
// text that says why: "not a regular file", "cannot open: REASON", "cannot read: REASON",
// "larger than 512 MiB", "not an image of a known type (PNG, JPEG, GIF or BMP)",
// "TYPE image too large: WxH pixels (...)", "TYPE image truncated", "TYPE image does not
// decode: WHY". Returns a Fault of kind NotEnoughMemory ("not enough memory", or no text when
// not even that could be had) when memory cannot be had. Never throws.
Result<EmbeddedImage> ReadTextureImage(const std::string& path);

// As ReadTextureImage, for an image already in memory and with the limits given: the same
// checks and texts, but without path or details. Never throws.
Result<EmbeddedImage> MakeEmbeddedImage(std::string bytes,
                                        const TextureLimits& limits = kTextureLimits);
