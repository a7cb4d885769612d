// The service's long steps on the worker's thread: what comes back is what the service makes
// when called directly (the grid, the figures, the 3D view's surface, the written bytes), a
// load stops the figures of the grid it replaces, and stopping the worker ends a running
// simplification at once with nothing delivered afterwards.
#include "Worker.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HomeView.h"
#include "ImageCodec.h"
#include "MeshGenerator.h"
#include "OwnerQueue.h"
#include "SettingsText.h"
#include "TestFiles.h"
#include "VrmlTestGrid.h"

namespace {

using Clock = std::chrono::steady_clock;

// A folder of the test's own, removed with what it holds.
class Folder {
  public:
    Folder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("tarnquil-worker-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

// What the dialog would hand over for its settings as initially shown, the size proposed for
// a grid of cols x rows, and a bound.
ModelRequest RequestFor(int cols, int rows, double maxErrorMetres) {
    ModelRequest request;
    request.shown.outColsText = ProposedOutputSize(cols);
    request.shown.outRowsText = ProposedOutputSize(rows);
    request.maxErrorMetres = maxErrorMetres;
    return request;
}

class WorkerTest : public testing::Test {
  protected:
    void SetUp() override {
        MeshOptions options;
        options.cols = 200;
        options.rows = 150;
        options.coast = true;
        meshPath = folder.File("coast.mem");
        ASSERT_TRUE(WriteMeshFile(meshPath, options));
        Worker::Handlers handlers;
        handlers.loaded = [this](Result<std::shared_ptr<const TerrainGrid>> grid) {
            loaded.emplace(std::move(grid));
        };
        handlers.figured = [this](const ModelRequest& request,
                                  const Result<ModelEstimate>& estimate) {
            figured.push_back({request, estimate});
        };
        handlers.viewMade = [this](std::shared_ptr<Worker::ViewModel> model) {
            views.push_back(std::move(model));
        };
        handlers.written = [this](const Result<WriteReport>& report) { written.emplace(report); };
        worker = std::make_unique<Worker>(owner.Poster(), std::move(handlers));
    }

    // The mesh file loaded through the worker.
    std::shared_ptr<const TerrainGrid> LoadedGrid() {
        worker->Load({meshPath});
        EXPECT_TRUE(owner.RunUntil([&] { return loaded.has_value(); }));
        if (!loaded || !*loaded) return nullptr;
        return loaded->Value();
    }

    struct Figures {
        ModelRequest request;
        Result<ModelEstimate> estimate;
    };

    Folder folder;
    std::string meshPath;
    OwnerQueue owner;
    std::optional<Result<std::shared_ptr<const TerrainGrid>>> loaded;
    std::vector<Figures> figured;
    std::vector<std::shared_ptr<Worker::ViewModel>> views;
    std::optional<Result<WriteReport>> written;
    std::unique_ptr<Worker> worker;
};

TEST_F(WorkerTest, TheGridTheFiguresAndTheFilesAreTheServicesOwn) {
    const std::shared_ptr<const TerrainGrid> grid = LoadedGrid();
    ASSERT_NE(grid, nullptr);
    Result<TerrainGrid> direct = LoadTerrain({meshPath});
    ASSERT_TRUE(direct);
    ASSERT_EQ(grid->cols, direct->cols);
    ASSERT_EQ(grid->rows, direct->rows);
    EXPECT_EQ(grid->Row(123)[77], direct->Row(123)[77]);

    // The figures with a bound: those of the plan the service makes for every format.
    const ModelRequest request = RequestFor(grid->cols, grid->rows, 0.5);
    worker->Figure(grid, request);
    ASSERT_TRUE(owner.RunUntil([&] { return figured.size() == 1; }));
    ASSERT_TRUE(figured[0].estimate) << figured[0].estimate.Failure().text;
    const Result<ModelPlan> plan = PlanModel(grid, request, FormatSet::All());
    ASSERT_TRUE(plan);
    const ModelEstimate expected = EstimateModel(plan.Value());
    const ModelEstimate& got = figured[0].estimate.Value();
    EXPECT_EQ(got.vrmlBytes, expected.vrmlBytes);
    EXPECT_EQ(got.glbBytes, expected.glbBytes);
    EXPECT_EQ(got.stlBytes, expected.stlBytes);
    EXPECT_EQ(got.simplifiedTriangles, expected.simplifiedTriangles);
    EXPECT_GT(got.simplifiedTriangles, 0);
    EXPECT_EQ(figured[0].request.maxErrorMetres, 0.5);

    // A write of those settings: the service's bytes, from the figures' plan or a new one.
    ModelRequest toWrite = request;
    toWrite.textureRequired = true;
    for (const OutputFormat format : {OutputFormat::Glb, OutputFormat::Stl, OutputFormat::Vrml}) {
        const std::string path = folder.File(std::string("worker") + FormatExtension(format));
        written.reset();
        worker->Write(grid, toWrite, format, path);
        ASSERT_TRUE(owner.RunUntil([&] { return written.has_value(); }));
        ASSERT_TRUE(*written) << written->Failure().text;
        EXPECT_EQ(written->Value().path, path);
        const std::string reference = folder.File(std::string("direct") + FormatExtension(format));
        ASSERT_TRUE(WriteModel(plan.Value(), format, reference));
        EXPECT_TRUE(ReadWholeFile(path) == ReadWholeFile(reference)) << FormatExtension(format);
    }
}

TEST_F(WorkerTest, TheViewsModelIsThePlansGlbSurfaceWithItsTexture) {
    const std::shared_ptr<const TerrainGrid> grid = LoadedGrid();
    ASSERT_NE(grid, nullptr);

    // Simplified: the glb's surface, drawn whole, its level made on the worker.
    const ModelRequest simplified = RequestFor(grid->cols, grid->rows, 1.0);
    worker->View(grid, simplified, 0, {0.0, 10.0, -10.0});
    ASSERT_TRUE(owner.RunUntil([&] { return views.size() == 1; }));
    ASSERT_NE(views[0]->scene, nullptr);
    const Result<ModelPlan> plan = PlanModel(grid, simplified, OutputFormat::Glb);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(views[0]->scene->HasModel());
    EXPECT_TRUE(views[0]->scene->Mesh().listed);
    EXPECT_EQ(views[0]->scene->Mesh().VertexCount(), plan->glb.mesh->VertexCount());
    EXPECT_EQ(views[0]->texture, nullptr);
    EXPECT_EQ(views[0]->textureFault.kind, FaultKind::None);

    // With texture coordinates and a texture: the image decoded for the view; one that cannot
    // be read says why, and the view goes on without it.
    std::vector<unsigned char> pixels(16 * 8 * 3, 200);
    std::string png;
    ASSERT_TRUE(EncodePng(pixels.data(), 16, 8, 3, png));
    const std::string image = folder.File("photo.png");
    std::ofstream(image, std::ios::binary) << png;
    ModelRequest textured = RequestFor(grid->cols, grid->rows, 0.0);
    textured.shown.textureName = "photo.png";
    textured.shown.writeTexCoords = true;
    textured.texturePath = image;
    worker->View(grid, textured, 1, {0.0, 10.0, -10.0});
    ASSERT_TRUE(owner.RunUntil([&] { return views.size() == 2; }));
    ASSERT_NE(views[1]->texture, nullptr);
    EXPECT_EQ(views[1]->texture->width, 16);
    EXPECT_EQ(views[1]->texture->height, 8);
    EXPECT_TRUE(views[1]->scene->Textured());
    EXPECT_FALSE(views[1]->scene->Mesh().listed);

    textured.texturePath = folder.File("missing.png");
    worker->View(grid, textured, 1, {0.0, 10.0, -10.0});
    ASSERT_TRUE(owner.RunUntil([&] { return views.size() == 3; }));
    EXPECT_EQ(views[2]->texture, nullptr);
    EXPECT_EQ(views[2]->textureFault.kind, FaultKind::TextureUnreadable);
    ASSERT_NE(views[2]->scene, nullptr);
    EXPECT_FALSE(views[2]->scene->Textured());
}

TEST_F(WorkerTest, TheViewIsColouredAsTheGlbHoldsIt) {
    const std::shared_ptr<const TerrainGrid> grid = LoadedGrid();
    ASSERT_NE(grid, nullptr);
    std::vector<unsigned char> pixels(8 * 8 * 3, 200);
    std::string png;
    ASSERT_TRUE(EncodePng(pixels.data(), 8, 8, 3, png));
    const std::string image = folder.File("photo.png");
    std::ofstream(image, std::ios::binary) << png;

    // The drawn colour of the highest output point and of a sea point, by the level's arrays.
    const auto colours = [](ModelScene& scene) {
        const ViewMesh& level = scene.Level(false, 1, {0.0, 10.0, -10.0});
        std::array<Rgb, 2> found{};
        float highest = -1e30f;
        bool sea = false;
        for (int64_t k = 0; k < level.VertexCount(); ++k) {
            const Rgb colour{level.colours[3 * k], level.colours[3 * k + 1],
                             level.colours[3 * k + 2]};
            const float y = level.positions[3 * k + 1];
            if (y > highest) {
                highest = y;
                found[0] = colour;
            }
            if (!sea && y < -0.0008f) {
                sea = true;
                found[1] = colour;
            }
        }
        EXPECT_TRUE(sea) << "no sea point drawn";
        return found;
    };

    struct Case {
        const char* name;
        bool heightColours;
        bool redRamp;
        bool keepsTexture;  // with a texture set and texture coordinates
        ViewPaint::Kind paint;
    };
    const Case cases[] = {
        {"plain, a texture set for the VRML", false, false, false, ViewPaint::Kind::Plain},
        {"the default ramp", true, false, false, ViewPaint::Kind::RampTexels},
        {"a ramp file's", true, true, false, ViewPaint::Kind::RampTexels},
        {"the ramp over a texture", true, false, true, ViewPaint::Kind::RampTexels},
    };
    ColourRamp red;
    red.stops = {{0.0, true, Rgb{250, 0, 0}}, {100.0, true, Rgb{120, 0, 0}}};
    red.noData = Rgb{0, 0, 250};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRequest request = RequestFor(grid->cols, grid->rows, 0.0);
        request.shown.textureName = "photo.png";
        request.shown.writeTexCoords = true;
        request.texturePath = image;
        request.glbKeepsTexture = c.keepsTexture;
        request.heightColours = c.heightColours;
        if (c.redRamp) request.colourRamp = red;
        views.clear();
        worker->View(grid, request, 1, {0.0, 10.0, -10.0});
        ASSERT_TRUE(owner.RunUntil([&] { return views.size() == 1; }));
        ASSERT_NE(views[0]->scene, nullptr);
        ModelScene& scene = *views[0]->scene;
        EXPECT_EQ(views[0]->texture, nullptr) << "the photo is not what the glb shows";
        EXPECT_FALSE(scene.Textured());
        ASSERT_EQ(scene.Paint().kind, c.paint);
        const std::array<Rgb, 2> drawn = colours(scene);
        if (c.paint == ViewPaint::Kind::Plain) {
            const uint8_t grey = PlainBaseColourLevel();
            EXPECT_EQ(grey, 137);
            EXPECT_TRUE(drawn[0] == (Rgb{grey, grey, grey}));
            EXPECT_TRUE(drawn[1] == (Rgb{grey, grey, grey}));
            continue;
        }
        // The plan's own image: the sea its bottom texel, the top its last.
        const Result<ModelPlan> plan = PlanModel(grid, request, OutputFormat::Glb);
        ASSERT_TRUE(plan);
        ASSERT_NE(plan->glbImage, nullptr);
        ASSERT_TRUE(plan->glbImage->heightRamp);
        const Result<std::vector<Rgb>> texels = DecodeRampTexels(plan->glbImage->bytes);
        ASSERT_TRUE(texels);
        ASSERT_EQ(texels->size(), 4096u);
        EXPECT_TRUE(scene.Paint().texels == texels.Value());
        const Rgb sea = c.redRamp ? *red.noData : *DefaultColourRamp().noData;
        EXPECT_TRUE(drawn[1] == sea)
            << int(drawn[1].r) << " " << int(drawn[1].g) << " " << int(drawn[1].b);
        // The highest point: the texel at its texture coordinate in the file (t, written as
        // 1 - t from the image's top), just under the last.
        float top = -1e30f;
        for (const GridVertex& v : plan->glb.mesh->vertices) top = std::max(top, v.y);
        const double t = plan->glb.mesh->tint.At(top);
        ASSERT_GT(t, 0.99);
        ASSERT_LT(t, 1.0);
        EXPECT_TRUE(drawn[0] == texels.Value()[static_cast<std::size_t>(t * 4096)]);
        if (c.redRamp) {
            EXPECT_TRUE(drawn[0] == (Rgb{120, 0, 0}));
        }
    }
}

// A grid on which a fine bound keeps the simplifier busy for seconds: ridges a few cells apart.
std::shared_ptr<const TerrainGrid> RidgedGrid() {
    return std::make_shared<const TerrainGrid>(RegularGrid(1500, 1500, [](int i, int j) {
        return 0.3 + 0.05 * std::sin(i / 3.1) * std::cos(j / 2.7) + 0.02 * std::sin(i / 41.0);
    }));
}

TEST_F(WorkerTest, StoppingEndsARunningSimplificationAtOnceAndNothingComesAfter) {
    const std::shared_ptr<const TerrainGrid> grid = RidgedGrid();
    const JobThread::Ticket ticket = worker->Figure(grid, RequestFor(1500, 1500, 0.001));
    // Under way: the plan has reported some progress.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (ticket.progress->Fraction() == 0.0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(worker->Busy()) << "the simplification ended before it could be stopped";
    const Clock::time_point stopping = Clock::now();
    worker->Stop();
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(1));
    EXPECT_FALSE(worker->Busy());
    owner.RunPosted();
    EXPECT_TRUE(figured.empty());
}

TEST_F(WorkerTest, ALoadStopsTheFiguresOfTheGridItReplaces) {
    const std::shared_ptr<const TerrainGrid> grid = RidgedGrid();
    const JobThread::Ticket figures = worker->Figure(grid, RequestFor(1500, 1500, 0.001));
    worker->Load({meshPath});
    EXPECT_TRUE(figures.progress->Cancelled());
    ASSERT_TRUE(owner.RunUntil([&] { return loaded.has_value() && !figured.empty(); }));
    // The figures ended as stopped, and the load came after them.
    ASSERT_FALSE(figured[0].estimate);
    EXPECT_EQ(figured[0].estimate.Failure().kind, FaultKind::Cancelled);
    ASSERT_TRUE(*loaded);
    EXPECT_EQ(loaded->Value()->cols, 200);
}

}  // namespace
