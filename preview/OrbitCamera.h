#pragma once

#include <array>
#include <vector>

#include "HomeView.h"

// The camera of the preview's 3D view: it circles the model's centre, looks at it from a
// distance that fits the model to the view, and can be turned, brought nearer and shifted
// sideways. Angles in degrees; the model frame is the prepared mesh's (km, y up, z north, x
// west), so east is to the right when the camera looks north.
struct OrbitCamera {
    double yaw = 0.0;  // 0: from the south; growing turns the camera towards the west
    double pitch = kHomePitchDegrees;  // above the horizon, -89 to 89
    double zoom = 1.0;                 // 1 fits the model; larger brings it nearer, 0.05 to 50
    double panX = 0.0;  // the looked-at point shifted in the view's plane, as fractions of
    double panY = 0.0;  // the fitted model's radius (right, up)
};

// The box the model occupies in the model frame (km): its lowest and highest corner.
struct ModelBox {
    std::array<double, 3> low{0.0, 0.0, 0.0};
    std::array<double, 3> high{0.0, 0.0, 0.0};
};

// Column-major 4 x 4 matrices, as OpenGL's glLoadMatrixd takes them.
using Matrix4 = std::array<double, 16>;

struct CameraMatrices {
    Matrix4 projection;
    Matrix4 modelView;
};

// The camera as it is before the user moves it, and again after Home: the home view
// (HomeView.h), which a glb's camera shows too.
inline OrbitCamera HomeCamera() {
    return OrbitCamera{};
}

// The share of the view's width or height (whichever binds first) a framed model spans.
constexpr double kFramedShare = 0.9;

// camera with the zoom and shift at which box, seen from camera's direction, spans kFramedShare
// of a view of width x height pixels in the dimension that binds, its span's middle in the
// view's middle; the zoom within its limits. The preview frames the model so
// after every load and area change, and Home frames it again.
OrbitCamera FramedCamera(const OrbitCamera& camera, const ModelBox& box, int width, int height);
// The same, spanning the corners of parts (the boxes of the model's parts, which hug its
// surface closer than one box does) while the camera looks at box's middle as ever; box alone
// when parts is empty.
OrbitCamera FramedCamera(const OrbitCamera& camera, const ModelBox& box,
                         const std::vector<ModelBox>& parts, int width, int height);

// Turns the camera by a drag of dx, dy pixels: half a degree a pixel, the pitch kept within
// -89..89 so the view never turns over, the yaw within 0..360.
void OrbitBy(OrbitCamera& camera, double dx, double dy);

// Brings the camera nearer by steps of the wheel (negative: farther), 1.15 times a step,
// within the zoom's limits.
void ZoomBy(OrbitCamera& camera, double steps);

// Shifts the looked-at point so that it follows a drag of dx, dy pixels in a view viewHeight
// pixels tall (pixels below 1 count as 1): the model moves with the pointer.
void PanBy(OrbitCamera& camera, double dx, double dy, int viewHeight);

// The matrices that show box through camera in a view of width x height pixels (each at least
// 1): a perspective of 30 degrees vertically, the box's horizontal half-diagonal (at least
// 1 m) fitting the view at zoom 1, looking at the middle of the box. The near and far planes
// hold the whole box from every side.
CameraMatrices CameraView(const OrbitCamera& camera, const ModelBox& box, int width, int height);

// Whether any of box may show in view: false only when all of its corners lie beyond one of
// the view's sides, or before its near or behind its far plane.
bool BoxInView(const CameraMatrices& view, const ModelBox& box);

// Where the camera of view stands, in the model frame.
std::array<double, 3> EyeOf(const CameraMatrices& view);

// The most pixels a length of 1 km across the line of sight spans anywhere in box, seen through
// view in a view height pixels tall (at least 1): its scale at the box's corner nearest the
// camera in depth, or at the near plane where the box reaches nearer.
double PixelsPerKmNearest(const CameraMatrices& view, int height, const ModelBox& box);

// Where a model point lands in the view, in pixels from the top left corner, given the
// matrices of a view of width x height pixels; false when it lies behind the camera.
bool ProjectToView(const CameraMatrices& view, int width, int height,
                   const std::array<double, 3>& point, double& x, double& y);
