#include "PreparedMesh.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

double ClampToFloatRange(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    if (std::isnan(value)) return 0.0;
    return value;
}

std::array<double, 3> LightDirection(int32_t azimuth, int32_t altitude) {
    const double a = azimuth * kRadiansPerDegree;
    const double h = altitude * kRadiansPerDegree;
    return {-std::sin(a) * std::cos(h), -std::sin(h), std::cos(a) * std::cos(h)};
}

double PreparedMesh::HeightKm(const GridVertex& v) const {
    return ClampToFloatRange(static_cast<double>(v.y) * exaggeration);
}
