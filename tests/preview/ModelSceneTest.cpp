#include "ModelScene.h"

#include <gtest/gtest.h>
#include <utility>

#include <array>
#include <cmath>

#include "PrepareMesh.h"
#include "PrepareSimplifiedMesh.h"
#include "VrmlTestGrid.h"

namespace {

constexpr int kWidth = 660;
constexpr int kHeight = 500;

OutputOptions Options(int32_t size) {
    OutputOptions options;
    options.outCols = size;
    options.outRows = size;
    return options;
}

double Rolling(int i, int j) {
    return 0.2 + 0.05 * std::sin(0.3 * i) * std::cos(0.2 * j);
}

ModelScene SceneOf(const TerrainGrid& grid, const OutputOptions& options) {
    ModelScene scene;
    scene.SetMesh(PrepareMesh(grid, options), options, false);
    return scene;
}

int32_t StepFor(const ModelScene& scene, const OrbitCamera& camera, int width, int height) {
    return scene.DetailStep(CameraView(camera, scene.Box(), width, height), height);
}

// The pixels between output points (last row, column c) and (last row, c + step): the south
// edge, nearest the camera at home, where it runs across the line of sight.
double EdgePixels(const ModelScene& scene, const OrbitCamera& camera, int32_t c, int32_t step) {
    const CameraMatrices view = CameraView(camera, scene.Box(), kWidth, kHeight);
    const PreparedMesh& mesh = scene.Mesh();
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    EXPECT_TRUE(ProjectToView(view, kWidth, kHeight,
                              mesh.ModelPoint(mesh.Vertex(mesh.outRows - 1, c)), x0, y0));
    EXPECT_TRUE(ProjectToView(view, kWidth, kHeight,
                              mesh.ModelPoint(mesh.Vertex(mesh.outRows - 1, c + step)), x1, y1));
    return std::hypot(x1 - x0, y1 - y0);
}

}  // namespace

TEST(ModelScene, TheDetailStepIsTheCoarsestWhoseCellsStayWithinTheirPixels) {
    // A flat sheet of 600 x 600 points 50 m apart: at home its south edge is its nearest part.
    const ModelScene scene =
        SceneOf(RegularGrid(600, 600, [](int, int) { return 0.1; }), Options(600));
    const OrbitCamera home = HomeCamera();
    const int32_t step = StepFor(scene, home, kWidth, kHeight);
    ASSERT_GT(step, 1) << "cells under a pixel at home";
    EXPECT_LE(EdgePixels(scene, home, 0, step), ModelScene::kMaxCellPixels * 1.001);
    EXPECT_GT(EdgePixels(scene, home, 0, step + 1), ModelScene::kMaxCellPixels);

    // Nearer, or in a taller view, the cells grow and the step comes down, to every point.
    int32_t last = step;
    for (double zoom : {1.5, 2.0, 3.0, 5.0, 10.0}) {
        OrbitCamera nearer = home;
        nearer.zoom = zoom;
        const int32_t s = StepFor(scene, nearer, kWidth, kHeight);
        EXPECT_LE(s, last) << zoom;
        last = s;
    }
    EXPECT_EQ(last, 1);
    EXPECT_LT(StepFor(scene, home, 2 * kWidth, 2 * kHeight), step);
    // From far off the whole sheet is a few pixels: the step draws its corners, no more.
    OrbitCamera far = home;
    far.zoom = 0.05;
    EXPECT_LE(StepFor(scene, far, kWidth, kHeight), 599);
    EXPECT_GT(StepFor(scene, far, kWidth, kHeight), step);
}

TEST(ModelScene, SmallAndSimplifiedModelsAreDrawnFromEveryPoint) {
    const TerrainGrid grid = RegularGrid(120, 120, Rolling);
    EXPECT_EQ(StepFor(SceneOf(grid, Options(100)), HomeCamera(), kWidth, kHeight), 1);
    OutputOptions simplified = Options(120);
    simplified.maxErrorMetres = 1.0;
    ModelScene scene;
    Result<PreparedMesh> surface = PrepareSimplifiedMesh(grid, simplified);
    ASSERT_TRUE(surface.Ok());
    scene.SetMesh(std::move(surface.Value()), simplified, false);
    OrbitCamera far = HomeCamera();
    far.zoom = 0.05;
    EXPECT_EQ(StepFor(scene, far, kWidth, kHeight), 1);
}

TEST(ModelScene, LevelsFollowTheMovingTheStepAndTheEye) {
    // 400 x 400 points: 318402 triangles, drawn coarser while moving.
    ModelScene scene = SceneOf(RegularGrid(400, 400, Rolling), Options(400));
    const std::array<double, 3> eye{0.0, 8.0, -12.0};
    const std::array<double, 3> other{9.0, 3.0, 4.0};
    ASSERT_TRUE(scene.CoarserWhileMoving(1));
    const int32_t coarseStep = scene.Level(true, 1, eye).step;
    EXPECT_EQ(coarseStep, CoarseStep(scene.Mesh(), ModelScene::kMovingTriangles));
    EXPECT_LE(scene.Level(true, 1, eye).TriangleCount(), ModelScene::kMovingTriangles);
    EXPECT_EQ(scene.Level(false, 1, eye).step, 1);
    // A detail level as coarse as the moving one is drawn while moving too.
    EXPECT_FALSE(scene.CoarserWhileMoving(coarseStep));
    EXPECT_EQ(scene.Level(true, coarseStep + 1, eye).step, coarseStep + 1);

    // At rest the detail level's facets are seen from the eye given, while moving as last seen;
    // the last two detail levels are kept.
    const ViewMesh* four = &scene.Level(false, 4, eye);
    const std::vector<float> fromEye = four->normals;
    EXPECT_NE(scene.Level(false, 4, other).normals, fromEye);
    const std::vector<float> fromOther = four->normals;
    EXPECT_EQ(&scene.Level(true, 4, eye), four);
    EXPECT_EQ(four->normals, fromOther);
    EXPECT_EQ(scene.Level(false, 2, eye).step, 2);
    EXPECT_EQ(&scene.Level(false, 4, eye), four);
    EXPECT_EQ(four->normals, fromEye);
}

TEST(ModelScene, TheBoxHoldsEveryOutputPointAtTheFactorShown) {
    ModelScene scene = SceneOf(RegularGrid(50, 40, Rolling), Options(50));
    const std::array<double, 3> eye{0.0, 8.0, -12.0};
    for (double exaggeration : {1.0, 2.5, 0.0}) {
        SCOPED_TRACE(exaggeration);
        scene.SetExaggeration(exaggeration);
        // The whole level's own box is that of every output point.
        const ModelBox whole = scene.Level(false, 1, eye).box;
        for (int a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(scene.Box().low[a], whole.low[a]) << a;
            EXPECT_DOUBLE_EQ(scene.Box().high[a], whole.high[a]) << a;
        }
        // A coarser level frames the same.
        const ModelBox coarse = scene.Level(false, 7, eye).box;
        EXPECT_LE(coarse.high[1], scene.Box().high[1]);
    }
}

TEST(ModelScene, LevelsMadeAheadAreTheOnesDrawn) {
    ModelScene scene = SceneOf(RegularGrid(400, 400, Rolling), Options(400));
    const std::array<double, 3> eye{0.0, 8.0, -12.0};
    scene.MakeLevels(2, eye);
    ModelScene handed = std::move(scene);
    const ViewMesh* coarse = &handed.Level(true, 2, eye);
    const ViewMesh* detail = &handed.Level(false, 2, eye);
    EXPECT_EQ(&handed.Level(true, 2, eye), coarse);
    EXPECT_EQ(&handed.Level(false, 2, eye), detail);
    EXPECT_GT(coarse->step, 2);
    EXPECT_EQ(detail->step, 2);
    // Seen from the eye already: the same normals as a level made and seen now.
    ModelScene fresh = SceneOf(RegularGrid(400, 400, Rolling), Options(400));
    EXPECT_EQ(fresh.Level(false, 2, eye).normals, detail->normals);
}

TEST(ModelScene, TheDetailStepFollowsThePartOfTheModelInView) {
    // Brought near and looking at the north of the sheet, the south edge (the nearest part)
    // leaves the view: the cells in view are farther and the step coarser.
    const ModelScene scene =
        SceneOf(RegularGrid(1000, 1000, [](int, int) { return 0.1; }), Options(1000));
    OrbitCamera nearer = HomeCamera();
    nearer.zoom = 1.5;
    const int32_t whole = StepFor(scene, nearer, kWidth, kHeight);
    OrbitCamera north = nearer;
    north.panY = 1.2;
    EXPECT_GT(StepFor(scene, north, kWidth, kHeight), whole);
    // Looking away from the sheet altogether, its corners alone.
    OrbitCamera away = HomeCamera();
    away.zoom = 20.0;
    away.panX = 30.0;
    EXPECT_EQ(StepFor(scene, away, kWidth, kHeight), 999);
}
