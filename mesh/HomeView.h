#pragma once

#include <array>
#include <cstdint>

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

// The look a glb carries, which the preview's 3D view draws too, so that what the user sees is
// what viewers of the file show.
//
// A plain glb's base colour (linear): a mid grey. White saturates under the environment light
// of viewers that light a model from all around (<model-viewer>), and under a light of full
// intensity beside it, so that slopes no longer show apart. A coloured glb takes its colours
// from its image alone (a factor of 1).
constexpr double kPlainBaseColour = 0.25;

// kPlainBaseColour as an 8-bit sRGB level, as a display shows it: 137.
uint8_t PlainBaseColourLevel();

// The direction the glb's light travels in, in the model frame (PreparedMesh.h), from the
// azimuth and altitude the settings give (degrees). The glb takes LightDirection in its own
// frame as it is, which is the model frame turned half a circle about the vertical: the light
// keeps its place relative to the viewer's first camera (from the south, as the home view
// looks), as the VRML's light does to a VRML viewer's, and relative to the terrain it is
// LightDirection turned half a circle: (sin az cos alt, -sin alt, -cos az cos alt).
std::array<double, 3> GlbLightDirection(int32_t azimuth, int32_t altitude);
