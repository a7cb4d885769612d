// The default glb as the programs people open it with show it: f3d, a three.js page (through
// its own camera and through the file's), <model-viewer> with the README's markup, and
// Blender's importer. Each draws its picture headless with a transparent background, so that
// the model's pixels are the opaque ones; their brightness must be neither dark nor washed out
// (the light reaches the side the viewer looks at, in the unit the viewer reads, and the
// material is below white) and must spread as lit relief does, where a flat shape of one
// colour barely varies. The pictures stay in the build folder (tests/viewers/pictures) for a
// person to look at.
//
// TARNQUIL_VIEWERS_CONVERTER=PROGRAM makes the glb with that converter program instead of
// this build's, so that the test can be shown to fail on another version's file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConvertCommand.h"
#include "GsiTestFiles.h"
#include "ImageCodec.h"
#include "TestFiles.h"

namespace {

// What a picture shows of the model: the share of the picture its (opaque) pixels cover, and
// the mean and standard deviation of their brightness (Rec. 709 luma of the sRGB values,
// 0..255).
struct Figures {
    double share = 0.0;
    double mean = 0.0;
    double spread = 0.0;
};

// The figures of the PNG at path; all 0 when it cannot be read.
Figures PictureFigures(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    Figures figures;
    if (bytes.empty()) return figures;
    const DecodedImage image = DecodeImage(ImageType::Png, bytes, true);
    if (image.pixels == nullptr) return figures;
    const int channels = image.channels;
    const long long count = static_cast<long long>(image.width) * image.height;
    double sum = 0.0, squares = 0.0;
    long long opaque = 0;
    for (long long k = 0; k < count; ++k) {
        const unsigned char* p = image.pixels + k * channels;
        // Without alpha nothing is background: the picture then counts as all model.
        if (channels == 4 && p[3] != 255) continue;
        const double luma = channels >= 3 ? 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]
                                          : static_cast<double>(p[0]);
        sum += luma;
        squares += luma * luma;
        ++opaque;
    }
    FreeDecodedPixels(image.pixels);
    if (opaque == 0) return figures;
    figures.share = static_cast<double>(opaque) / static_cast<double>(count);
    figures.mean = sum / static_cast<double>(opaque);
    figures.spread = std::sqrt(std::max(0.0, squares / opaque - figures.mean * figures.mean));
    return figures;
}

// Runs command through the shell; its status, and what it printed on both streams in output.
int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    return ::pclose(pipe);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return static_cast<bool>(file.flush());
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The <model-viewer> element the README tells users to write for terrain.glb, as it stands
// there; empty when it shows none.
std::string ReadmeMarkup() {
    const std::string readme = ReadWholeFile(TARNQUIL_README);
    const std::size_t start = readme.find("<model-viewer src=\"terrain.glb\"");
    if (start == std::string::npos) return "";
    const std::string end = "</model-viewer>";
    const std::size_t stop = readme.find(end, start);
    if (stop == std::string::npos || readme.find('\n', start) < stop) return "";
    return readme.substr(start, stop + end.size() - start);
}

constexpr int kWidth = 400;
constexpr int kHeight = 300;

class Viewers : public ::testing::Test {
  protected:
    // A DEM5A tile of a mountain (a peak and its ridge with gullies down its flanks, 120 to
    // about 600 m over 1.1 x 0.9 km, as steep as the tiles of 5238-74 are) converted with the
    // default options, as a new user's first glb.
    static void SetUpTestSuite() {
        folder = ::testing::TempDir() + "viewers-" + std::to_string(::getpid());
        ::mkdir(folder.c_str(), 0777);
        // The viewers keep their settings, caches and sound server's runtime files under the
        // user's folders; they get folders of their own here, so that nothing of theirs lands
        // where the dialog's tests look for what the program left behind.
        const std::string home = folder + "/home";
        ::mkdir(home.c_str(), 0700);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            ::setenv(name, home.c_str(), 1);
        }
        ::mkdir(TARNQUIL_PICTURES, 0777);
        DemXmlParts tile;
        tile.cols = 225;
        tile.rows = 150;
        std::string tuples;
        char line[64];
        for (int r = 0; r < tile.rows; ++r) {
            for (int c = 0; c < tile.cols; ++c) {
                const double x = c / 224.0, y = r / 149.0;  // east, south
                const double peak =
                    std::exp(-((x - 0.6) * (x - 0.6) / 0.06 + (y - 0.45) * (y - 0.45) / 0.1));
                const double ridge = std::exp(-(x + y - 1.0) * (x + y - 1.0) / 0.02);
                const double gullies =
                    std::sin(9.0 * x) * std::cos(7.0 * y) + 0.6 * std::sin(23.0 * x + 5.0 * y);
                const double height = 120.0 + 380.0 * peak + 90.0 * ridge + 30.0 * gullies;
                std::snprintf(line, sizeof line, "地表面,%.2f\r\n", height);
                tuples += line;
            }
        }
        tile.tuples = tuples;
        const std::string sheet = folder + "/FG-GML-5238-74-00-DEM5A.xml";
        WriteBytes(sheet, DemXml(tile));
        glb = folder + "/terrain.glb";
        const char* other = std::getenv("TARNQUIL_VIEWERS_CONVERTER");
        if (other != nullptr && *other != '\0') {
            std::string output;
            ASSERT_EQ(
                RunCommand(Quoted(other) + " -o " + Quoted(glb) + " " + Quoted(sheet), output), 0)
                << output;
        } else {
            std::ostringstream out, err;
            ASSERT_EQ(RunConvertCommand({"-o", glb, sheet}, out, err), 0) << err.str();
        }
    }

    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    // The programs that draw with OpenGL need an X display: the test session's, else one of
    // their own.
    static std::string OnDisplay(const std::string& command) {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && *display != '\0') return command;
        return "xvfb-run -a -s '-screen 0 1280x1024x24' " + command;
    }

    // A web page of this folder's in headless Chromium, with the model beside it.
    static std::string PageCommand(const std::string& page, const std::string& picture) {
        return Quoted(TARNQUIL_NODE) + " " + Quoted(TARNQUIL_VIEWERS_DIR "/shoot.js") + " " +
               Quoted(TARNQUIL_VIEWER_TOOLS) + " " + Quoted(TARNQUIL_CHROMIUM) + " " +
               Quoted(folder) + " " + Quoted(page) + " " + Quoted(picture) + " " +
               std::to_string(kWidth) + " " + std::to_string(kHeight);
    }

    // Draws the picture name.png (in the pictures folder) with command and checks its figures:
    // the model covers at least minimumShare of it, lit and shaded.
    static void ExpectLitRelief(const std::string& name, const std::string& command,
                                double minimumShare) {
        // A picture of an earlier run must not stand in for one the viewer did not draw.
        const std::string picture = TARNQUIL_PICTURES "/" + name + ".png";
        std::remove(picture.c_str());
        std::string output;
        const int status = RunCommand(command, output);
        ASSERT_EQ(status, 0) << command << "\n" << output;
        const Figures figures = PictureFigures(picture);
        std::printf("%s: model %.1f %% of the picture, brightness %.1f, spread %.1f\n",
                    name.c_str(), 100.0 * figures.share, figures.mean, figures.spread);
        // The model fills a part of the picture, not an edge-on strip.
        EXPECT_GE(figures.share, minimumShare) << name;
        // Lit: neither the dark side (a light from behind the terrain, or in a unit the viewer
        // reads as near dark: 20 to 40) nor a white saturated under the viewer's light (250).
        EXPECT_GE(figures.mean, 60.0) << name;
        EXPECT_LE(figures.mean, 235.0) << name;
        // Shaded: slopes facing the light and away from it apart, as a lit relief is (10 to 20
        // here), where a shape of one flat colour spreads by about 1.
        EXPECT_GE(figures.spread, 6.0) << name;
    }

    static std::string folder;
    static std::string glb;
};

std::string Viewers::folder;
std::string Viewers::glb;

}  // namespace

// f3d opens a file on its own camera, from +Z, lit by the file's light; with --camera-index 0
// through the file's camera.
TEST_F(Viewers, F3dShowsTheReliefLit) {
    const struct {
        const char* name;
        const char* options;
        double minimumShare;
    } cases[] = {
        {"f3d", "", 0.05},
        {"f3d-file-camera", " --camera-index 0", 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = TARNQUIL_PICTURES "/" + std::string(c.name) + ".png";
        ExpectLitRelief(
            c.name,
            OnDisplay(Quoted(TARNQUIL_F3D) + " --dry-run --no-background" + c.options +
                      " --resolution " + std::to_string(kWidth) + "," + std::to_string(kHeight) +
                      " --output " + Quoted(picture) + " " + Quoted(glb)),
            c.minimumShare);
    }
}

// A three.js page: GLTFLoader's scene with the file's light, seen from the page's usual camera
// on +Z and through the camera the file carries (the preview's first view, which fills more
// of the picture).
TEST_F(Viewers, ThreeJsShowsTheReliefLit) {
    ASSERT_TRUE(
        WriteFile(folder + "/three.html", ReadWholeFile(TARNQUIL_VIEWERS_DIR "/three.html")));
    const struct {
        const char* name;
        const char* page;
        double minimumShare;
    } cases[] = {
        {"three", "three.html", 0.05},
        {"three-file-camera", "three.html?camera=file", 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLitRelief(c.name,
                        PageCommand(c.page, TARNQUIL_PICTURES "/" + std::string(c.name) + ".png"),
                        c.minimumShare);
    }
}

// <model-viewer> lights the model with its own environment as well as the file's light, and
// places its own camera; the README's markup is what the page holds.
TEST_F(Viewers, ModelViewerShowsTheReliefShaded) {
    const std::string markup = ReadmeMarkup();
    ASSERT_FALSE(markup.empty()) << "README.md shows no <model-viewer src=\"terrain.glb\" ...> "
                                    "element on one line";
    // The Japanese lines give the same element for their file's name.
    std::string japanese = markup;
    japanese.replace(japanese.find("terrain.glb"), 11, "地形.glb");
    EXPECT_NE(ReadWholeFile(TARNQUIL_README).find(japanese), std::string::npos) << japanese;
    std::string page = ReadWholeFile(TARNQUIL_VIEWERS_DIR "/model-viewer.html.in");
    const std::size_t at = page.find("@MARKUP@");
    ASSERT_NE(at, std::string::npos);
    page.replace(at, 8, markup);
    ASSERT_TRUE(WriteFile(folder + "/model-viewer.html", page));
    ExpectLitRelief("model-viewer",
                    PageCommand("model-viewer.html", TARNQUIL_PICTURES "/model-viewer.png"), 0.05);
}

// Blender's importer with its default options, drawn through the file's camera as the
// viewport's Solid mode shows it; and rendered with Eevee as the help advises, the importer's
// Lighting Mode "Unitless" (its default, "Standard", takes 683 lux for 1 W/m², which leaves the
// sun dark at every intensity a real-time viewer shows well).
TEST_F(Viewers, BlenderShowsTheReliefThroughTheFilesCamera) {
    const struct {
        const char* name;
        const char* engine;
        const char* lighting;
    } cases[] = {
        {"blender", "WORKBENCH", "DEFAULT"},
        {"blender-eevee-unitless", "EEVEE", "COMPAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture = TARNQUIL_PICTURES "/" + std::string(c.name) + ".png";
        ExpectLitRelief(
            c.name,
            OnDisplay(Quoted(TARNQUIL_BLENDER) +
                      " --background --factory-startup --python-exit-code 3 --python " +
                      Quoted(TARNQUIL_VIEWERS_DIR "/blender-render.py") + " -- " + Quoted(glb) +
                      " " + Quoted(picture) + " " + std::to_string(kWidth) + " " +
                      std::to_string(kHeight) + " " + c.engine + " " + c.lighting),
            0.15);
    }
}
