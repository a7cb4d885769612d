/*
 * Turns the light's two angles into a unit vector; azimuth 90 at altitude 0 gives a direction
 * along negative x.
 */
#include "PreparedMesh.h"

#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

std::array<double, 3> LightDirection(int32_t azimuth, int32_t altitude) {
    const double a = azimuth * kRadiansPerDegree;
    const double h = altitude * kRadiansPerDegree;
    return {-std::sin(a) * std::cos(h), -std::sin(h), std::cos(a) * std::cos(h)};
}
