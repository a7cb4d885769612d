#include "HomeView.h"

#include <cmath>

double HomeViewDistance(double halfDiagonal) {
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    return halfDiagonal / std::sin(0.5 * kViewFieldDegrees * kRadiansPerDegree);
}
