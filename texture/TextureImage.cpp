#include "TextureImage.h"

#include <climits>
#include <memory>
#include <new>

#include "ByteCount.h"
#include "CodecMemory.h"
#include "ImageCodec.h"
#include "ImageStructure.h"
#include "PathParts.h"
#include "RegularFile.h"

namespace {

Fault Unreadable(std::string text) {
    return MakeFault(FaultKind::TextureUnreadable, std::move(text));
}

// When memory has run out even the text may not be had: the kind alone then tells it.
Fault OutOfMemory() noexcept {
    try {
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    } catch (const std::bad_alloc&) {
        return Fault{FaultKind::NotEnoughMemory, {}, {}, {}, {}};
    }
}

std::string ImageText(ImageType type, const char* what) {
    return std::string(ImageTypeName(type)) + " image " + what;
}

// Why a codec failed: its memory, or the image.
Fault CodecFault(ImageType type, const CodecMemoryBudget& budget, const TextureLimits& limits,
                 const char* reason) {
    if (budget.Exhausted()) return OutOfMemory();
    if (budget.Exceeded())
        return Unreadable(ImageText(type, "does not decode within ") +
                          ByteCount(limits.codecBytes));
    return Unreadable(ImageText(type, "does not decode") +
                      (*reason ? std::string(": ") + reason : std::string()));
}

struct PixelsFree {
    void operator()(unsigned char* pixels) const { FreeDecodedPixels(pixels); }
};

// Decodes the image (the first frame of a GIF) with the channels it has. With png, encodes
// the pixels as PNG with the same channels into it; else only checks that they decode, at
// the depth they have. Every block the codecs took is given back however this ends. Throws
// std::bad_alloc when png cannot grow.
Fault Decode(const std::string& bytes, const ImageStructure& structure, const TextureLimits& limits,
             std::string* png) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return Unreadable(ImageText(structure.type, "does not decode: too many bytes"));
    CodecMemoryBudget budget(limits.codecBytes);
    const DecodedImage image = DecodeImage(structure.type, bytes, png != nullptr);
    const std::unique_ptr<unsigned char, PixelsFree> pixels(image.pixels);
    if (!pixels) return CodecFault(structure.type, budget, limits, image.failure);
    // The size was checked as the structure gives it; a codec that read another is refused
    // rather than trusted.
    if (image.width != structure.width || image.height != structure.height)
        return Unreadable(ImageText(structure.type, "does not decode: its size is unclear"));
    if (!png) return Fault{};
    try {
        if (EncodePng(pixels.get(), image.width, image.height, image.channels, *png))
            return Fault{};
    } catch (const std::bad_alloc&) {
        // The encoder's own blocks throw (see CodecMemory); png's growth is ours, and goes up.
        if (!budget.Exceeded() && !budget.Exhausted()) throw;
    }
    return CodecFault(structure.type, budget, limits, "");
}

// MakeEmbeddedImage but for memory running out.
Result<EmbeddedImage> Embed(std::string bytes, const TextureLimits& limits) {
    const ImageStructure structure = ReadImageStructure(bytes);
    const ImageType type = structure.type;
    if (type == ImageType::Unknown)
        return Unreadable("not an image of a known type (PNG, JPEG, GIF or BMP)");
    if (structure.width > limits.maxSide || structure.height > limits.maxSide ||
        structure.width * structure.height > limits.maxPixels) {
        return Unreadable(ImageText(type, "too large: ") + std::to_string(structure.width) + "x" +
                          std::to_string(structure.height) + " pixels (at most " +
                          std::to_string(limits.maxSide) + " on a side and " +
                          std::to_string(limits.maxPixels) + " in all)");
    }
    if (structure.defect == ImageStructure::Defect::Truncated)
        return Unreadable(ImageText(type, "truncated"));
    if (structure.defect == ImageStructure::Defect::Damaged)
        return Unreadable(ImageText(type, "does not decode: ") + structure.damage);
    if (structure.width == 0 || structure.height == 0) {
        return Unreadable(ImageText(type, "does not decode: its size is ") +
                          std::to_string(structure.width) + "x" + std::to_string(structure.height));
    }
    if (type == ImageType::Png || type == ImageType::Jpeg) {
        if (Fault fault = Decode(bytes, structure, limits, nullptr)) return fault;
        return EmbeddedImage{std::move(bytes), type == ImageType::Png ? "image/png" : "image/jpeg"};
    }
    std::string png;
    if (Fault fault = Decode(bytes, structure, limits, &png)) return fault;
    return EmbeddedImage{std::move(png), "image/png"};
}

}  // namespace

Result<EmbeddedImage> MakeEmbeddedImage(std::string bytes, const TextureLimits& limits) {
    try {
        return Embed(std::move(bytes), limits);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

Result<EmbeddedImage> ReadTextureImage(const std::string& path) {
    try {
        Result<std::string> bytes = ReadRegularFile(path, kMaxTextureBytes);
        Fault fault = bytes.Failure();
        // Whatever kept the file from being read, it is the texture that cannot be had.
        if (!bytes) fault.kind = FaultKind::TextureUnreadable;
        if (bytes) {
            Result<EmbeddedImage> image = Embed(std::move(bytes.Value()), kTextureLimits);
            if (image) return image;
            fault = image.Failure();
        }
        if (fault.kind != FaultKind::TextureUnreadable) return fault;
        fault.path = path;
        fault.details = {FileNameAndExtension(path)};
        return fault;
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}
