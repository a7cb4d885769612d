/*
 * Builds elevation tiles from a surface function and locates them on the Web Mercator lattice.
 * TileAt picks the key, TileMetres samples the surface through PixelLatitude and PixelLongitude,
 * and PngTile or TextTile encodes the samples. NaN travels unchanged until an encoder writes its
 * own no-data mark.
 */
#include "TileTestFiles.h"

#include <cmath>
#include <cstdio>

#include "ImageCodec.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

double PixelLatitude(const TileKey& key, double row) {
    // t runs from 0 at the map's north edge to 1 at its south, so row -0.5 is the tile's north
    // edge and 255.5 its south.
    const double t = (static_cast<double>(key.y) + (row + 0.5) / 256.0) / std::ldexp(1.0, key.zoom);
    return std::atan(std::sinh(kPi * (1.0 - 2.0 * t))) * 180.0 / kPi;
}

double PixelLongitude(const TileKey& key, double column) {
    const double t =
        (static_cast<double>(key.x) + (column + 0.5) / 256.0) / std::ldexp(1.0, key.zoom);
    return t * 360.0 - 180.0;
}

std::vector<double> TileMetres(const TileKey& key, Surface surface) {
    std::vector<double> metres(256 * 256);
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const double h = surface(PixelLatitude(key, r), PixelLongitude(key, c));
            metres[r * 256 + c] = std::isnan(h) ? h : std::round(h * 100.0) / 100.0;
        }
    }
    return metres;
}

std::string PngTile(const std::vector<double>& metres, bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> pixels(256 * 256 * channels);
    // More than 256 x 256 heights would write past pixels.
    for (std::size_t k = 0; k < metres.size(); ++k) {
        long code = 1L << 23;  // (128, 0, 0): no data
        if (!std::isnan(metres[k])) {
            code = std::lround(metres[k] * 100.0);
            // Negative heights wrap to 24-bit two's complement: -1.00 m is -100, stored as
            // 16777116, or (255, 255, 156). Heights must stay within 83886.07 m either way, since
            // 83886.08 gives the no-data code.
            if (code < 0) code += 1L << 24;
        }
        unsigned char* p = &pixels[k * channels];
        p[0] = static_cast<unsigned char>(code >> 16 & 0xFF);
        p[1] = static_cast<unsigned char>(code >> 8 & 0xFF);
        p[2] = static_cast<unsigned char>(code & 0xFF);
        if (alpha) p[3] = 255;
    }
    std::string png;
    EncodePng(pixels.data(), 256, 256, channels, png);
    return png;
}

std::string TextTile(const std::vector<double>& metres) {
    std::string text;
    char number[32];
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const double h = metres[r * 256 + c];
            if (std::isnan(h)) {
                text += 'e';
            } else if (h == std::floor(h)) {
                std::snprintf(number, sizeof number, "%.0f", h);
                text += number;
            } else {
                std::snprintf(number, sizeof number, "%.2f", h);
                text += number;
            }
            text += c < 255 ? ',' : '\n';
        }
    }
    return text;
}

TileKey TileAt(int zoom, double latitude, double longitude) {
    const double side = std::ldexp(1.0, zoom);
    const double phi = latitude * kPi / 180.0;
    // Inverts PixelLatitude: the equator gives t = 0.5, hence y = 1 at zoom 1. Longitude 180 would
    // give a column one past the last.
    const double t = (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0;
    return {zoom, static_cast<int64_t>(std::floor((longitude + 180.0) / 360.0 * side)),
            static_cast<int64_t>(std::floor(t * side))};
}
