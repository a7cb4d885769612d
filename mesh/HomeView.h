#pragma once

// The view a model is first seen from: the preview's 3D view before the user turns it (and
// again after Home), and the camera a glb carries. It looks from the south at the middle of
// the model's box, kHomePitchDegrees above the horizon, through a vertical field of view of
// kViewFieldDegrees, from the distance at which the box's horizontal half-diagonal fills the
// view's height (HomeViewDistance).
constexpr double kHomePitchDegrees = 35.0;
constexpr double kViewFieldDegrees = 30.0;

// The distance from the looked-at point at which a half-diagonal of halfDiagonal fills the
// view's height at kViewFieldDegrees, in the half-diagonal's unit: halfDiagonal over the sine
// of half the field of view. halfDiagonal must be above 0.
double HomeViewDistance(double halfDiagonal);
