/*
 * Works out the first view's camera distance, the plain grey's display level and the glb's light
 * direction.
 */
#include "HomeView.h"

#include <cmath>

#include "PreparedMesh.h"

double HomeViewDistance(double halfDiagonal) {
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    return halfDiagonal / std::sin(0.5 * kViewFieldDegrees * kRadiansPerDegree);
}

uint8_t PlainBaseColourLevel() {
    // sRGB's transfer function.
    const double c = kPlainBaseColour;
    // 0.25 takes the power branch: about 0.537, times 255 about 136.96, rounded to 137.
    const double srgb = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(srgb * 255.0));
}

std::array<double, 3> GlbLightDirection(int32_t azimuth, int32_t altitude) {
    const std::array<double, 3> d = LightDirection(azimuth, altitude);
    return {-d[0], d[1], -d[2]};
}
