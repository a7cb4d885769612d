#include "OrbitCamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerPixel = 0.5;
constexpr double kZoomPerStep = 1.15;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 50.0;
constexpr double kFieldOfViewDegrees = kViewFieldDegrees;

using Vector3 = std::array<double, 3>;

Vector3 Minus(const Vector3& a, const Vector3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector3 Unit(const Vector3& a) {
    const double length = std::sqrt(Dot(a, a));
    return {a[0] / length, a[1] / length, a[2] / length};
}

// The fitted radius: the horizontal half-diagonal, so that the height factor changes the
// model's height in the view, not its size.
double FitRadius(const ModelBox& box) {
    const double dx = box.high[0] - box.low[0];
    const double dz = box.high[2] - box.low[2];
    return std::max(0.5 * std::sqrt(dx * dx + dz * dz), 0.001);
}

}  // namespace

void OrbitBy(OrbitCamera& camera, double dx, double dy) {
    camera.yaw = std::fmod(camera.yaw - dx * kDegreesPerPixel, 360.0);
    if (camera.yaw < 0.0) camera.yaw += 360.0;
    camera.pitch = std::clamp(camera.pitch + dy * kDegreesPerPixel, -89.0, 89.0);
}

void ZoomBy(OrbitCamera& camera, double steps) {
    camera.zoom = std::clamp(camera.zoom * std::pow(kZoomPerStep, steps), kMinZoom, kMaxZoom);
}

void PanBy(OrbitCamera& camera, double dx, double dy, int viewHeight) {
    // At zoom 1 the view's height spans the fitted diameter over a little more than the
    // radius's tangent; a pixel is that over the view's height, shrinking as the camera nears.
    const double halfHeight = std::tan(0.5 * kFieldOfViewDegrees * kRadiansPerDegree) /
                              std::sin(0.5 * kFieldOfViewDegrees * kRadiansPerDegree);
    const double perPixel = 2.0 * halfHeight / std::max(viewHeight, 1) / camera.zoom;
    camera.panX -= dx * perPixel;
    camera.panY += dy * perPixel;
}

CameraMatrices CameraView(const OrbitCamera& camera, const ModelBox& box, int width, int height) {
    const double radius = FitRadius(box);
    const Vector3 centre{0.5 * (box.low[0] + box.high[0]), 0.5 * (box.low[1] + box.high[1]),
                         0.5 * (box.low[2] + box.high[2])};
    const double halfAngle = 0.5 * kFieldOfViewDegrees * kRadiansPerDegree;
    const double distance = HomeViewDistance(radius) / camera.zoom;

    // From the south (-z) at yaw 0; the yaw turns the camera about the vertical.
    const double yaw = camera.yaw * kRadiansPerDegree;
    const double pitch = camera.pitch * kRadiansPerDegree;
    const Vector3 back{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                       -std::cos(yaw) * std::cos(pitch)};
    const Vector3 worldUp{0.0, 1.0, 0.0};
    const Vector3 forward = Unit({-back[0], -back[1], -back[2]});
    // Looking straight down is kept from by the pitch's limit, so forward and up never meet.
    const Vector3 right = Unit(Cross(forward, worldUp));
    const Vector3 up = Cross(right, forward);
    Vector3 target = centre;
    for (int k = 0; k < 3; ++k)
        target[k] += (camera.panX * right[k] + camera.panY * up[k]) * radius;
    const Vector3 eye{target[0] + back[0] * distance, target[1] + back[1] * distance,
                      target[2] + back[2] * distance};

    CameraMatrices view{};
    Matrix4& m = view.modelView;
    m = {right[0],         up[0],         -forward[0],       0.0,   right[1],    up[1],
         -forward[1],      0.0,           right[2],          up[2], -forward[2], 0.0,
         -Dot(right, eye), -Dot(up, eye), Dot(forward, eye), 1.0};

    // The box's half-diagonal bounds its every point around the centre; the pan moves the
    // camera by at most its own amount.
    const Vector3 half = Minus(box.high, centre);
    const double reach = std::sqrt(Dot(half, half)) +
                         radius * std::sqrt(camera.panX * camera.panX + camera.panY * camera.panY) +
                         0.001;
    const double farPlane = distance + reach;
    const double nearPlane = std::max(distance - reach, farPlane * 1e-4);
    const double aspect = static_cast<double>(std::max(width, 1)) / std::max(height, 1);
    const double f = 1.0 / std::tan(halfAngle);
    Matrix4& p = view.projection;
    p = {f / aspect,
         0.0,
         0.0,
         0.0,
         0.0,
         f,
         0.0,
         0.0,
         0.0,
         0.0,
         (farPlane + nearPlane) / (nearPlane - farPlane),
         -1.0,
         0.0,
         0.0,
         2.0 * farPlane * nearPlane / (nearPlane - farPlane),
         0.0};
    return view;
}

bool BoxInView(const CameraMatrices& view, const ModelBox& box) {
    // In clip coordinates each side of the view is a half-space: -w <= x, y, z <= w.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    const Matrix4& m = view.modelView;
    const Matrix4& p = view.projection;
    for (int corner = 0; corner < 8; ++corner) {
        const double point[3] = {corner & 1 ? box.high[0] : box.low[0],
                                 corner & 2 ? box.high[1] : box.low[1],
                                 corner & 4 ? box.high[2] : box.low[2]};
        double eye[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = m[r] * point[0] + m[4 + r] * point[1] + m[8 + r] * point[2] + m[12 + r];
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
        for (int axis = 0; axis < 3; ++axis) {
            if (clip[axis] < -clip[3]) ++outside[2 * axis];
            if (clip[axis] > clip[3]) ++outside[2 * axis + 1];
        }
    }
    for (int side : outside)
        if (side == 8) return false;
    return true;
}

std::array<double, 3> EyeOf(const CameraMatrices& view) {
    // The model view is a turn R and a shift t: the eye is -R^T t.
    const Matrix4& m = view.modelView;
    std::array<double, 3> eye{};
    for (int axis = 0; axis < 3; ++axis)
        eye[axis] = -(m[4 * axis] * m[12] + m[4 * axis + 1] * m[13] + m[4 * axis + 2] * m[14]);
    return eye;
}

double PixelsPerKmNearest(const CameraMatrices& view, int height, const ModelBox& box) {
    const Matrix4& m = view.modelView;
    const Matrix4& p = view.projection;
    // The projection's near plane (CameraView's perspective): p[14] / (p[10] - 1).
    const double nearPlane = p[14] / (p[10] - 1.0);
    double depth = HUGE_VAL;
    for (int corner = 0; corner < 8; ++corner) {
        const double x = corner & 1 ? box.high[0] : box.low[0];
        const double y = corner & 2 ? box.high[1] : box.low[1];
        const double z = corner & 4 ? box.high[2] : box.low[2];
        depth = std::min(depth, -(m[2] * x + m[6] * y + m[10] * z + m[14]));
    }
    depth = std::max(depth, nearPlane);
    return p[5] * 0.5 * std::max(height, 1) / depth;
}

bool ProjectToView(const CameraMatrices& view, int width, int height,
                   const std::array<double, 3>& point, double& x, double& y) {
    const Matrix4& m = view.modelView;
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = m[r] * point[0] + m[4 + r] * point[1] + m[8 + r] * point[2] + m[12 + r];
    const Matrix4& p = view.projection;
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    if (!(clip[3] > 0.0)) return false;
    x = (clip[0] / clip[3] + 1.0) * 0.5 * width;
    y = (1.0 - clip[1] / clip[3]) * 0.5 * height;
    return true;
}

OrbitCamera FramedCamera(const OrbitCamera& camera, const ModelBox& box, int width, int height) {
    return FramedCamera(camera, box, {}, width, height);
}

OrbitCamera FramedCamera(const OrbitCamera& camera, const ModelBox& box,
                         const std::vector<ModelBox>& parts, int width, int height) {
    OrbitCamera framed = camera;
    const std::vector<ModelBox> whole{box};
    const std::vector<ModelBox>& spanned = parts.empty() ? whole : parts;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The pixels the corners span, left, top, right, bottom; false when one lies behind the
    // camera.
    const auto span = [&](const OrbitCamera& at, std::array<double, 4>& edges) {
        const CameraMatrices view = CameraView(at, box, width, height);
        edges = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (const ModelBox& part : spanned) {
            for (int corner = 0; corner < 8; ++corner) {
                const std::array<double, 3> point{corner & 1 ? part.high[0] : part.low[0],
                                                  corner & 2 ? part.high[1] : part.low[1],
                                                  corner & 4 ? part.high[2] : part.low[2]};
                double x = 0.0, y = 0.0;
                if (!ProjectToView(view, width, height, point, x, y)) return false;
                edges = {std::min(edges[0], x), std::min(edges[1], y), std::max(edges[2], x),
                         std::max(edges[3], y)};
            }
        }
        return edges[2] > edges[0] || edges[3] > edges[1];
    };
    // A perspective view's span does not scale exactly with the zoom, nor does a shift move
    // every point alike: a few rounds of both settle it, the model's middle in the view's.
    for (int round = 0; round < 6; ++round) {
        std::array<double, 4> edges{};
        if (!span(framed, edges)) break;
        const double share =
            std::max((edges[2] - edges[0]) / width, (edges[3] - edges[1]) / height);
        if (!(share > 0.0) || !std::isfinite(share)) break;
        framed.zoom = std::clamp(framed.zoom * kFramedShare / share, kMinZoom, kMaxZoom);
        if (!span(framed, edges)) break;
        PanBy(framed, 0.5 * width - 0.5 * (edges[0] + edges[2]),
              0.5 * height - 0.5 * (edges[1] + edges[3]), height);
    }
    return framed;
}
