/*
 * Samples a resolved ramp into a one-pixel column of colours, which RampPng then packs as PNG
 * bytes.
 */
#include "RampImage.h"

#include "ImageCodec.h"

std::vector<Rgb> RampTexels(const ColourRamp& resolved, double lowKm, double scale,
                            int32_t texels) {
    std::vector<Rgb> image;
    if (texels < 1) return image;
    image.resize(static_cast<size_t>(texels));
    for (int32_t i = 0; i < texels; ++i) {
        // With 4 texels, rows 0 to 2 sit at t = 0.875, 0.625 and 0.375; row 3 would be at 0.125
        // but takes lowKm itself.
        const double t = 1.0 - (i + 0.5) / texels;
        const double heightKm = i == texels - 1 ? lowKm : lowKm + t / scale;
        image[static_cast<size_t>(i)] = RampColour(resolved, heightKm * 1000.0);
    }
    return image;
}

Result<std::string> RampPng(const std::vector<Rgb>& texels) {
    if (texels.empty()) return std::string();
    // Padding in Rgb would shift the channels in the cast below.
    static_assert(sizeof(Rgb) == 3, "texels are packed RGB bytes");
    std::string png;
    if (!EncodePng(reinterpret_cast<const unsigned char*>(texels.data()), 1,
                   static_cast<int>(texels.size()), 3, png)) {
        // The encoder fails only for want of memory.
        return MakeFault(FaultKind::NotEnoughMemory, "not enough memory");
    }
    return png;
}
