#include "OrbitCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// A sheet 10 km east-west and 6 km north-south, 0 to 1 km high, centred on the origin.
const ModelBox kSheet{{-5.0, 0.0, -3.0}, {5.0, 1.0, 3.0}};
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Spot {
    double x = 0.0, y = 0.0;
};

Spot Project(const OrbitCamera& camera, const std::array<double, 3>& point) {
    const CameraMatrices view = CameraView(camera, kSheet, kWidth, kHeight);
    Spot spot;
    EXPECT_TRUE(ProjectToView(view, kWidth, kHeight, point, spot.x, spot.y));
    return spot;
}

// The model frame has x falling eastward and z rising northward.
const std::array<double, 3> kCentre{0.0, 0.5, 0.0};
const std::array<double, 3> kEast{-5.0, 0.5, 0.0};
const std::array<double, 3> kWest{5.0, 0.5, 0.0};
const std::array<double, 3> kNorth{0.0, 0.5, 3.0};
const std::array<double, 3> kSouth{0.0, 0.5, -3.0};

}  // namespace

TEST(OrbitCamera, HomeLooksNorthFromTheSouthWithEastToTheRight) {
    const OrbitCamera home = HomeCamera();
    const Spot centre = Project(home, kCentre);
    EXPECT_NEAR(centre.x, kWidth / 2.0, 1e-6);
    EXPECT_NEAR(centre.y, kHeight / 2.0, 1e-6);
    EXPECT_GT(Project(home, kEast).x, centre.x + 100);
    EXPECT_LT(Project(home, kWest).x, centre.x - 100);
    // Seen from above the south, the north edge lies farther up the view than the south edge.
    EXPECT_LT(Project(home, kNorth).y, centre.y - 20);
    EXPECT_GT(Project(home, kSouth).y, centre.y + 20);
    // Higher ground stands higher in the view.
    EXPECT_LT(Project(home, {0.0, 1.0, 0.0}).y, Project(home, {0.0, 0.0, 0.0}).y);
}

TEST(OrbitCamera, EveryCornerOfTheModelFitsTheViewFromAnySide) {
    for (double yaw : {0.0, 45.0, 90.0, 180.0, 300.0}) {
        for (double pitch : {-60.0, 0.0, 35.0, 89.0}) {
            OrbitCamera camera = HomeCamera();
            camera.yaw = yaw;
            camera.pitch = pitch;
            for (int corner = 0; corner < 8; ++corner) {
                const std::array<double, 3> point{corner & 1 ? kSheet.high[0] : kSheet.low[0],
                                                  corner & 2 ? kSheet.high[1] : kSheet.low[1],
                                                  corner & 4 ? kSheet.high[2] : kSheet.low[2]};
                const Spot spot = Project(camera, point);
                EXPECT_GE(spot.x, 0.0) << yaw << " " << pitch << " " << corner;
                EXPECT_LE(spot.x, kWidth) << yaw << " " << pitch << " " << corner;
                EXPECT_GE(spot.y, 0.0) << yaw << " " << pitch << " " << corner;
                EXPECT_LE(spot.y, kHeight) << yaw << " " << pitch << " " << corner;
            }
        }
    }
}

TEST(OrbitCamera, TurningByHalfACircleShowsTheOtherSide) {
    OrbitCamera camera = HomeCamera();
    OrbitBy(camera, -360.0, 0.0);  // half a degree a pixel
    EXPECT_DOUBLE_EQ(camera.yaw, 180.0);
    // From the north, east is on the left and the south edge is the far one.
    EXPECT_LT(Project(camera, kEast).x, kWidth / 2.0 - 100);
    EXPECT_LT(Project(camera, kSouth).y, Project(camera, kNorth).y);
}

TEST(OrbitCamera, AnglesAndZoomStayWithinTheirLimits) {
    struct Case {
        double dx, dy, wheel;
        double yaw, pitch, zoom;
    };
    const Case cases[] = {
        {0.0, 1000.0, 0.0, 0.0, 89.0, 1.0},    // over the top: held just short of it
        {0.0, -1000.0, 0.0, 0.0, -89.0, 1.0},  // under the model likewise
        {20.0, 0.0, 0.0, 350.0, 35.0, 1.0},    // the yaw wraps below 0
        {-740.0, 0.0, 0.0, 10.0, 35.0, 1.0},   // and beyond 360
        {0.0, 0.0, 100.0, 0.0, 35.0, 50.0},    // nearest
        {0.0, 0.0, -100.0, 0.0, 35.0, 0.05},   // farthest
        {0.0, 0.0, 1.0, 0.0, 35.0, 1.15},
    };
    for (const Case& c : cases) {
        OrbitCamera camera = HomeCamera();
        OrbitBy(camera, c.dx, c.dy);
        ZoomBy(camera, c.wheel);
        EXPECT_NEAR(camera.yaw, c.yaw, 1e-9) << c.dx;
        EXPECT_NEAR(camera.pitch, c.pitch, 1e-9) << c.dy;
        EXPECT_NEAR(camera.zoom, c.zoom, 1e-9) << c.wheel;
    }
}

TEST(OrbitCamera, ZoomBringsTheModelNearer) {
    OrbitCamera camera = HomeCamera();
    const double before = Project(camera, kEast).x - Project(camera, kWest).x;
    ZoomBy(camera, 3.0);
    const double after = Project(camera, kEast).x - Project(camera, kWest).x;
    EXPECT_NEAR(after / before, 1.15 * 1.15 * 1.15, 0.05);
}

TEST(OrbitCamera, PanMovesTheModelWithThePointer) {
    for (double zoom : {1.0, 4.0}) {
        OrbitCamera camera = HomeCamera();
        camera.zoom = zoom;
        const Spot before = Project(camera, kCentre);
        PanBy(camera, 100.0, -40.0, kHeight);
        const Spot after = Project(camera, kCentre);
        // The looked-at point moves exactly with the pointer; points elsewhere nearly so.
        EXPECT_NEAR(after.x - before.x, 100.0, 0.5) << zoom;
        EXPECT_NEAR(after.y - before.y, -40.0, 0.5) << zoom;
    }
}

TEST(OrbitCamera, HomeUndoesEveryMove) {
    OrbitCamera camera = HomeCamera();
    OrbitBy(camera, 33.0, 17.0);
    ZoomBy(camera, 2.0);
    PanBy(camera, 5.0, 9.0, kHeight);
    camera = HomeCamera();
    const CameraMatrices moved = CameraView(camera, kSheet, kWidth, kHeight);
    const CameraMatrices home = CameraView(OrbitCamera{}, kSheet, kWidth, kHeight);
    EXPECT_EQ(moved.modelView, home.modelView);
    EXPECT_EQ(moved.projection, home.projection);
}

TEST(OrbitCamera, AFlatOrPointModelStillHasAView) {
    // A model of no extent (one point) must not make the matrices infinite or NaN.
    const ModelBox point{{1.0, 2.0, 3.0}, {1.0, 2.0, 3.0}};
    const CameraMatrices view = CameraView(HomeCamera(), point, 1, 1);
    for (double v : view.modelView) EXPECT_TRUE(std::isfinite(v));
    for (double v : view.projection) EXPECT_TRUE(std::isfinite(v));
    double x = 0, y = 0;
    EXPECT_TRUE(ProjectToView(view, 100, 100, {1.0, 2.0, 3.0}, x, y));
    EXPECT_NEAR(x, 50.0, 1e-6);
    EXPECT_NEAR(y, 50.0, 1e-6);
}

TEST(OrbitCamera, TheEyeStandsWhereTheCameraLooksFrom) {
    for (double yaw : {0.0, 90.0, 200.0}) {
        for (double pitch : {35.0, -40.0}) {
            OrbitCamera camera = HomeCamera();
            camera.yaw = yaw;
            camera.pitch = pitch;
            const CameraMatrices view = CameraView(camera, kSheet, kWidth, kHeight);
            const std::array<double, 3> eye = EyeOf(view);
            // The eye is at the origin of the view's frame, and above the sheet when the pitch is.
            const Matrix4& m = view.modelView;
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2] + m[12 + r], 0.0,
                            1e-9)
                    << yaw << " " << pitch << " " << r;
            EXPECT_EQ(eye[1] > kCentre[1], pitch > 0.0) << yaw << " " << pitch;
        }
    }
}

TEST(OrbitCamera, ABoxIsInViewUnlessWhollyBeyondOneSide) {
    const CameraMatrices home = CameraView(HomeCamera(), kSheet, kWidth, kHeight);
    const std::array<double, 3> eye = EyeOf(home);
    const auto boxAround = [](double x, double y, double z, double half) {
        return ModelBox{{x - half, y - half, z - half}, {x + half, y + half, z + half}};
    };
    struct Case {
        const char* name;
        ModelBox box;
        bool inView;
    };
    const Case cases[] = {
        {"the sheet", kSheet, true},
        {"a corner of the sheet", boxAround(kSheet.low[0], 0.0, kSheet.low[2], 0.1), true},
        {"far to the east", boxAround(-60.0, 0.5, 0.0, 1.0), false},
        {"far to the west", boxAround(60.0, 0.5, 0.0, 1.0), false},
        {"high above", boxAround(0.0, 60.0, 0.0, 1.0), false},
        {"behind the camera", boxAround(eye[0], eye[1], eye[2] - 10.0, 1.0), false},
        {"nearer than the near plane", boxAround(eye[0], eye[1], eye[2], 1.0), false},
        {"around the camera and the sheet", boxAround(eye[0], eye[1], eye[2], 40.0), true},
        {"beyond the far plane", boxAround(0.0, 0.5, 200.0, 1.0), false},
        // Corners on both sides of the view but none inside: it spans the view.
        {"a wide band across the view", ModelBox{{-80.0, 0.4, -0.1}, {80.0, 0.6, 0.1}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(BoxInView(home, c.box), c.inView) << c.name;
}

TEST(OrbitCamera, FramingSpansTheModelInTheBindingDimensionAboutTheViewsMiddle) {
    // A long ridge seen from the south, a wide flat sheet, and a tall narrow tower: each spans
    // 0.9 of the dimension that binds, its span's middle in the view's, from every direction.
    const ModelBox boxes[] = {
        {{-0.5, 0.0, -4.0}, {0.5, 0.8, 4.0}},
        {{-5.0, 0.0, -1.0}, {5.0, 0.1, 1.0}},
        {{-0.2, 0.0, -0.2}, {0.2, 3.0, 0.2}},
    };
    for (const ModelBox& box : boxes) {
        for (const double yaw : {0.0, 60.0, 200.0}) {
            OrbitCamera camera = HomeCamera();
            camera.yaw = yaw;
            const OrbitCamera framed = FramedCamera(camera, box, 660, 500);
            EXPECT_EQ(framed.yaw, yaw);
            const CameraMatrices view = CameraView(framed, box, 660, 500);
            double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
            for (int corner = 0; corner < 8; ++corner) {
                double x = 0.0, y = 0.0;
                ASSERT_TRUE(ProjectToView(
                    view, 660, 500,
                    {corner & 1 ? box.high[0] : box.low[0], corner & 2 ? box.high[1] : box.low[1],
                     corner & 4 ? box.high[2] : box.low[2]},
                    x, y));
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            const double share = std::max((right - left) / 660.0, (bottom - top) / 500.0);
            EXPECT_NEAR(share, kFramedShare, 0.01) << box.high[0] << " yaw " << yaw;
            EXPECT_NEAR(0.5 * (left + right), 330.0, 5.0);
            EXPECT_NEAR(0.5 * (top + bottom), 250.0, 5.0);
        }
    }
}
