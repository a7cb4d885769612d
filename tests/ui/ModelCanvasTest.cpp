// The preview's 3D view drawing a large model: the detail level its pixels can show looks as
// the whole mesh drawn into the same pixels does (the light and dark of the model's pixels, by
// their mean and spread), with flat and smooth facets, on rough ground and on ground whose rows
// alternate, from above, low over it and from below; and it draws on a driver that offers
// OpenGL 1.1 alone (the OpenGl11. run of these tests).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "GridLayout.h"
#include "ModelCanvas.h"
#include "PrepareMesh.h"
#include "TerrainGrid.h"
#include "UiTestSupport.h"

namespace {

// A grid of cols x rows points 0.2" apart (a DEM5A tile's spacing) with heights height(i, j)
// in km (i along a row, j down the rows).
TerrainGrid Ground(int32_t cols, int32_t rows, const std::function<double(int, int)>& height) {
    TerrainGrid grid = MakeGrid(cols, rows);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < cols; ++i)
            grid.heights[static_cast<std::size_t>(j) * cols + i] = static_cast<float>(height(i, j));
    SetGridSpacing(grid, 35.0 * 3600, 138.0 * 3600, 35.0 * 3600 + 0.2 * rows,
                   138.0 * 3600 + 0.2 * cols);
    grid.usable = true;
    return grid;
}

// A number from -1 to 1 for each point, unrelated to its neighbours'.
double Noise(int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(j) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<double>(h & 0xFFFFu) / 32767.5 - 1.0;
}

// Hills a few km across with ground that is rough from point to point (up to 4 m), as a
// forest or a rocky slope is at 5 m.
double Rough(int i, int j) {
    return 0.3 + 0.15 * std::sin(i / 97.0) * std::cos(j / 131.0) + 0.004 * Noise(i, j);
}

// Ridges running north-south whose rows repeat every three (4 m up and down again): sampled at
// every 1.5 rows, the output's rows alternate between two kinds of facet, a pattern a coarser
// level's own facets would lose.
double AlternatingRows(int i, int j) {
    return 0.2 + 0.1 * std::sin(i / 40.0) + 0.004 * (j % 3);
}

// The light and dark of a picture's model pixels (those not of the background, the top left
// corner's colour): how many, and each channel's mean and spread.
struct PictureLook {
    long pixels = 0;
    double mean[3] = {0.0, 0.0, 0.0};
    double spread[3] = {0.0, 0.0, 0.0};
};

PictureLook LookOf(const wxImage& image) {
    PictureLook look;
    if (!image.IsOk()) return look;
    const unsigned char* data = image.GetData();
    const long count = static_cast<long>(image.GetWidth()) * image.GetHeight();
    double sum[3] = {0.0, 0.0, 0.0};
    double squares[3] = {0.0, 0.0, 0.0};
    for (long k = 0; k < count; ++k) {
        const unsigned char* p = data + 3 * k;
        if (p[0] == data[0] && p[1] == data[1] && p[2] == data[2]) continue;
        ++look.pixels;
        for (int a = 0; a < 3; ++a) {
            sum[a] += p[a];
            squares[a] += static_cast<double>(p[a]) * p[a];
        }
    }
    if (look.pixels == 0) return look;
    for (int a = 0; a < 3; ++a) {
        look.mean[a] = sum[a] / look.pixels;
        look.spread[a] =
            std::sqrt(std::max(squares[a] / look.pixels - look.mean[a] * look.mean[a], 0.0));
    }
    return look;
}

class ModelCanvasTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!ModelCanvas::OpenGlOffered()) GTEST_SKIP() << "no OpenGL on this display";
        // The size of the preview's 3D view in the benchmark.
        frame = new wxFrame(nullptr, wxID_ANY, "canvas", wxDefaultPosition, wxSize(660, 500));
        canvas = new ModelCanvas(frame, [this] { failed = true; });
        frame->Show();
        Pump();
    }
    void TearDown() override {
        if (frame != nullptr) frame->Destroy();
        Pump();
    }

    // The version the view's context answers to (after a picture, which leaves it current).
    static std::string Version() {
        const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        return text != nullptr ? text : "";
    }

    wxFrame* frame = nullptr;
    ModelCanvas* canvas = nullptr;
    bool failed = false;
};

TEST_F(ModelCanvasTest, TheDetailLevelLooksAsEveryPointDrawnDoes) {
    const TerrainGrid rough = Ground(1500, 1500, Rough);
    const TerrainGrid rows = Ground(1500, 1500, AlternatingRows);
    struct Case {
        const char* name;
        const TerrainGrid* grid;
        bool smooth;
        double exaggeration;
        double yaw, pitch;
    };
    const Case cases[] = {
        {"rough, flat, from home", &rough, false, 1.0, 0.0, 35.0},
        {"rough, flat, twice as high, turned", &rough, false, 2.0, 120.0, 50.0},
        {"rough, flat, from below", &rough, false, 1.0, 0.0, -30.0},
        {"rough, smooth, from home", &rough, true, 1.0, 0.0, 35.0},
        {"alternating rows, flat, from home", &rows, false, 1.0, 0.0, 35.0},
        {"alternating rows, flat, low", &rows, false, 1.0, 30.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options;
        options.outCols = 1000;
        options.outRows = 1000;
        options.writeNormals = c.smooth;
        options.exaggeration = c.exaggeration;
        // The light where these cases were measured: the view draws the glb's light, which is
        // the settings' turned half a circle.
        options.azimuth = (options.azimuth + 180) % 360;
        canvas->ShowModel(PrepareMesh(*c.grid, options), options, nullptr);
        OrbitCamera camera = HomeCamera();
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        canvas->SetCamera(camera);
        Pump(2);
        const PictureLook detail = LookOf(canvas->Picture());
        ASSERT_GT(canvas->DrewStep(), 1) << "the view drew every point: nothing compared";
        const PictureLook whole = LookOf(canvas->Picture(true));
        ASSERT_EQ(canvas->DrewStep(), 1);
        ASSERT_GT(whole.pixels, 20000) << "the model covers little of the view";
        // Within 4 of 255 (the cases differ by 2.6 at most): drawn with their own facets, the
        // coarser triangles of the rough ground come out 20 brighter; picked without regard to
        // what the eye sees of them, 15 to 30 brighter with half the spread or more.
        EXPECT_NEAR(detail.pixels, whole.pixels, whole.pixels * 0.01);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(detail.mean[a], whole.mean[a], 4.0) << "channel " << a;
            EXPECT_NEAR(detail.spread[a], whole.spread[a], 4.0) << "channel " << a;
        }
    }
    EXPECT_FALSE(failed);
}

TEST_F(ModelCanvasTest, DrawsOnTheContextTheDriverOffers) {
    // Under MESA_GL_VERSION_OVERRIDE=1.1 the driver offers OpenGL 1.1 alone, as Windows' own
    // renderer of remote desktops does: the view draws the model all the same.
    const TerrainGrid grid = Ground(300, 300, Rough);
    OutputOptions options;
    options.outCols = 300;
    options.outRows = 300;
    canvas->ShowModel(PrepareMesh(grid, options), options, nullptr);
    Pump(2);
    const PictureLook look = LookOf(canvas->Picture());
    ASSERT_FALSE(failed);
    const char* asked = std::getenv("MESA_GL_VERSION_OVERRIDE");
    if (asked != nullptr) {
        EXPECT_EQ(Version().rfind(asked, 0), 0u) << Version();
    }
    EXPECT_GT(look.pixels, 20000);
    // Lit: far from one flat colour.
    EXPECT_GT(look.spread[1], 10.0);
}

}  // namespace
