#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ColourRamp.h"
#include "Fault.h"

// The texture image as the preview's 3D view lays it on the model.
struct ViewTexture {
    int32_t width = 0;  // powers of two, each at most the maxSide asked for
    int32_t height = 0;
    // r, g, b of each texel, row by row from the image's bottom row up: texture coordinate t
    // runs up the image, as in the model files, and OpenGL takes the first row as t = 0.
    std::vector<uint8_t> rgb;
};

// Reads the image at path (UTF-8) as the binary glTF would embed it (ReadTextureImage: the
// same checks, limits and faults) and decodes it, scaled by nearest texels to the powers of
// two nearest its sides, at most maxSide (a power of two, at least 1): every OpenGL takes
// such a texture, the oldest included. Transparent pixels keep their colour. Returns the
// fault of ReadTextureImage, or TextureUnreadable "IMAGE image does not decode" when the
// decoder refuses it after all; NotEnoughMemory when memory cannot be had. Never throws.
Result<ViewTexture> ReadViewTexture(const std::string& path, int32_t maxSide);

// The texels of a glb's height ramp image (RampImage.h: an 8-bit RGB PNG one pixel wide, the
// highest at the top), the lowest first, as ViewPaint's RampTexels takes them. Returns
// TextureUnreadable "PNG image does not decode" for bytes that are not such an image (a wider
// one is read along its first column), NotEnoughMemory when memory cannot be had. Never throws.
Result<std::vector<Rgb>> DecodeRampTexels(std::string_view png);
