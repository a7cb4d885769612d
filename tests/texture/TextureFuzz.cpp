// Fuzz target for texture images: any bytes are read as an image file. The structure reader
// must agree with the codec on the size of every image both can read; an image is embedded
// only when its structure is whole and its size within the limits, PNG and JPEG unchanged,
// GIF and BMP as a PNG of the same size; the same bytes always give the same image; and a
// refusal says why.

#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "GridChecks.h"
#include "ImageStructure.h"
#include "TextureImage.h"

namespace {

// Limits far below the real ones: the same checks on the same paths, with every run cheap.
constexpr TextureLimits kFuzzLimits{1024, int64_t{1} << 18, std::size_t{16} << 20};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ImageStructure structure = ReadImageStructure(bytes);
    int width = 0, height = 0, channels = 0;
    if (structure.type != ImageType::Unknown && structure.width > 0 && structure.height > 0 &&
        stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
        // The codec's header reader keeps the sign of a BMP's height; its decoder does not.
        Require(width == structure.width && std::abs(int64_t{height}) == structure.height,
                "the structure's size is not the codec's");
    }

    const Result<EmbeddedImage> image = MakeEmbeddedImage(bytes, kFuzzLimits);
    if (!image) {
        Require(image.Failure().kind == FaultKind::TextureUnreadable, "refused for another reason");
        Require(!image.Failure().text.empty(), "refused without a reason");
        return 0;
    }
    Require(structure.defect == ImageStructure::Defect::None, "embedded despite a defect");
    Require(structure.width >= 1 && structure.width <= kFuzzLimits.maxSide &&
                structure.height >= 1 && structure.height <= kFuzzLimits.maxSide &&
                structure.width * structure.height <= kFuzzLimits.maxPixels,
            "embedded beyond the limits");
    const std::string mime = image->mimeType;
    if (structure.type == ImageType::Png || structure.type == ImageType::Jpeg) {
        Require(image->bytes == bytes, "PNG or JPEG changed");
        Require(mime == (structure.type == ImageType::Png ? "image/png" : "image/jpeg"),
                "wrong media type");
        return 0;
    }
    Require(mime == "image/png", "GIF or BMP not embedded as PNG");
    const ImageStructure png = ReadImageStructure(image->bytes);
    Require(png.type == ImageType::Png && png.defect == ImageStructure::Defect::None &&
                png.width == structure.width && png.height == structure.height,
            "the PNG made is not whole or not of the image's size");
    // Every pixel comes from the file: decoding again gives the very same PNG.
    const Result<EmbeddedImage> again = MakeEmbeddedImage(bytes, kFuzzLimits);
    Require(again.Ok() && again->bytes == image->bytes, "the same bytes gave another image");
    return 0;
}
