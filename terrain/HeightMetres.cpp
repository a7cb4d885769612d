#include "HeightMetres.h"

#include <charconv>
#include <cmath>
#include <cstring>

float HeightOfFloatMetres(float metres) {
    // The decimal a document gave is read again, not the float's binary value, which the km
    // float of that decimal need not be the nearest to: the float written from a decimal of
    // up to 7 digits (2 decimals up to 10 km) has that decimal as its shortest form.
    // The decimals of an elevation (0 to 3 places) are tried first, each the nearest of its
    // places to the float, the first that gives the float back taken: the shortest form,
    // found without printing it, which the writer calls once a pixel.
    double scale = 1.0;
    for (int places = 0; places <= 3; ++places, scale *= 10.0) {
        const double decimal = std::nearbyint(static_cast<double>(metres) * scale) / scale;
        if (static_cast<float>(decimal) == metres) return HeightOfMetres(decimal);
    }
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, metres);
    double decimal = 0.0;
    std::from_chars(text, written.ptr, decimal);
    return HeightOfMetres(decimal);
}

float FloatMetresOfHeight(float height, bool* exact) {
    if (exact != nullptr) *exact = true;
    const float nearest = static_cast<float>(static_cast<double>(height) * 1000.0);
    if (HeightOfFloatMetres(nearest) == height) return nearest;
    // The height's own shortest decimal in km, moved three places: the metres it was read
    // from, when it was read from a decimal.
    char text[40];
    std::to_chars_result written = std::to_chars(text, text + 32, height);
    std::memcpy(written.ptr, "e3", 2);
    float decimal = nearest;
    std::from_chars(text, written.ptr + 2, decimal);
    if (std::isfinite(decimal) && HeightOfFloatMetres(decimal) == height) return decimal;
    float below = nearest, above = nearest;
    for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        if (std::isfinite(below) && HeightOfFloatMetres(below) == height) return below;
        if (std::isfinite(above) && HeightOfFloatMetres(above) == height) return above;
    }
    if (exact != nullptr) *exact = false;
    return nearest;
}
