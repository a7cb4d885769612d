/*
 * Decodes images into plain r, g, b data for the preview, with the bottom row first. One path
 * resamples a texture file to power-of-two sides by picking nearest pixels; the other reduces a
 * PNG to one colour a row. Both hold the decoder's pixels by raw pointer, so each way out after
 * decoding has to free them, and both turn a failed allocation into a fault instead of letting it
 * escape.
 */
#include "ViewTexture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string_view>

#include "ImageCodec.h"
#include "ImageStructure.h"
#include "TextureImage.h"

namespace {

// The power of two nearest side (on a log scale), within 1..maxSide.
int32_t PowerOfTwoNear(int64_t side, int32_t maxSide) {
    // For side 1400 and maxSide 4096 the loop stops at 1024, and 1400 x 1400 = 1960000 does not
    // exceed 2 x 1024 x 1024 = 2097152, so 1024 stays; side 1500 gives 2250000 and so 2048.
    int32_t power = 1;
    while (power < maxSide && power * 2 <= side) power *= 2;
    // Between power and 2 power: the nearer of the two, by ratio.
    if (power < maxSide && side * side > int64_t{2} * power * power) power *= 2;
    return power;
}

}  // namespace

Result<ViewTexture> ReadViewTexture(const std::string& path, int32_t maxSide) {
    try {
        Result<EmbeddedImage> image = ReadTextureImage(path);
        if (!image) return image.Failure();
        const std::string_view bytes = image->bytes;
        const ImageType type = ReadImageStructure(bytes).type;
        DecodedImage decoded = DecodeImage(type, bytes, true);
        if (decoded.pixels == nullptr || decoded.width < 1 || decoded.height < 1) {
            FreeDecodedPixels(decoded.pixels);
            return MakeFault(FaultKind::TextureUnreadable,
                             std::string(ImageTypeName(type)) + " image does not decode", path);
        }
        ViewTexture texture;
        // The sides are rounded separately, so the proportions may change (1500 x 1000 becomes
        // 2048 x 1024), but the texture still spans the whole image.
        texture.width = PowerOfTwoNear(decoded.width, std::max(maxSide, 1));
        texture.height = PowerOfTwoNear(decoded.height, std::max(maxSide, 1));
        // The pixels have no owner that frees them on unwinding, so they are released here before
        // the outer handler makes the fault.
        try {
            texture.rgb.resize(static_cast<std::size_t>(texture.width) *
                               static_cast<std::size_t>(texture.height) * 3);
        } catch (...) {
            FreeDecodedPixels(decoded.pixels);
            throw;
        }
        const int channels = decoded.channels;
        for (int32_t ty = 0; ty < texture.height; ++ty) {
            // Texture row 0 is the image's bottom row.
            const int64_t sy =
                decoded.height - 1 -
                (2 * int64_t{ty} + 1) * decoded.height / (2 * int64_t{texture.height});
            const unsigned char* row =
                decoded.pixels + static_cast<std::size_t>(sy) *
                                     static_cast<std::size_t>(decoded.width) *
                                     static_cast<std::size_t>(channels);
            uint8_t* out = texture.rgb.data() + static_cast<std::size_t>(ty) *
                                                    static_cast<std::size_t>(texture.width) * 3;
            for (int32_t tx = 0; tx < texture.width; ++tx, out += 3) {
                const int64_t sx =
                    (2 * int64_t{tx} + 1) * decoded.width / (2 * int64_t{texture.width});
                const unsigned char* pixel = row + static_cast<std::size_t>(sx) * channels;
                // Grey (with or without alpha) fills all three; colour takes its first three.
                const bool grey = channels < 3;
                out[0] = pixel[0];
                out[1] = grey ? pixel[0] : pixel[1];
                out[2] = grey ? pixel[0] : pixel[2];
            }
        }
        FreeDecodedPixels(decoded.pixels);
        return texture;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory", path);
    }
}

// Only the first pixel of each row is read, so a colour that varies along a row is lost.
Result<std::vector<Rgb>> DecodeRampTexels(std::string_view png) {
    try {
        DecodedImage decoded = DecodeImage(ImageType::Png, png, true);
        if (decoded.pixels == nullptr || decoded.width < 1 || decoded.height < 1) {
            FreeDecodedPixels(decoded.pixels);
            return MakeFault(FaultKind::TextureUnreadable, "PNG image does not decode");
        }
        std::vector<Rgb> texels;
        try {
            texels.resize(static_cast<std::size_t>(decoded.height));
        } catch (...) {
            FreeDecodedPixels(decoded.pixels);
            throw;
        }
        const int channels = decoded.channels;
        const bool grey = channels < 3;
        for (int y = 0; y < decoded.height; ++y) {
            const unsigned char* pixel =
                decoded.pixels + static_cast<std::size_t>(y) *
                                     static_cast<std::size_t>(decoded.width) *
                                     static_cast<std::size_t>(channels);
            // Turned over to put the lowest texel first, as ViewPaint::texels wants it: of 4 rows,
            // y = 0 fills texel 3.
            Rgb& texel = texels[static_cast<std::size_t>(decoded.height - 1 - y)];
            texel.r = pixel[0];
            texel.g = grey ? pixel[0] : pixel[1];
            texel.b = grey ? pixel[0] : pixel[2];
        }
        FreeDecodedPixels(decoded.pixels);
        return texels;
    } catch (const std::bad_alloc&) {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    }
}
