// The web page of tarnquil-convert as a person who double-clicks it sees it: opened from file://
// in headless Chromium with the network shut, it draws the model lit and shaded, turns it with
// a drag, brings it nearer with the wheel and shifts it with the right button, names no
// resource of the network, and says what it shows and whose data it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "ConvertCommand.h"
#include "GsiTestFiles.h"
#include "ImageCodec.h"
#include "TestFiles.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

int RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    return ::pclose(pipe);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A picture as RGB, 0 by 0 when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return rgb.data() + 3 * (y * width + x); }
};

Picture ReadPicture(const std::string& path) {
    Picture picture;
    const DecodedImage image = DecodeImage(ImageType::Png, ReadWholeFile(path), false);
    if (image.pixels == nullptr) return picture;
    picture.width = image.width;
    picture.height = image.height;
    for (long long k = 0; k < static_cast<long long>(image.width) * image.height; ++k)
        for (int c = 0; c < 3; ++c) picture.rgb.push_back(image.pixels[k * image.channels + c]);
    FreeDecodedPixels(image.pixels);
    return picture;
}

// What a picture shows of the model: the pixels that are not the page's background, outside
// the caption's box; their share, the mean and spread of their brightness (Rec. 709 luma) and
// their centre.
struct Figures {
    double share = 0, mean = 0, spread = 0, centreX = 0, centreY = 0;
};

bool InBox(int x, int y, const int box[4]) {
    return x >= box[0] && x < box[2] && y >= box[1] && y < box[3];
}

Figures FiguresOf(const Picture& p, const int caption[4]) {
    Figures f;
    // The page's background, as the preview's: 0.86, 0.89, 0.93.
    const int background[3] = {219, 227, 237};
    double sum = 0, squares = 0, sx = 0, sy = 0;
    long long model = 0, counted = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (InBox(x, y, caption)) continue;
            ++counted;
            const unsigned char* c = p.At(x, y);
            bool differs = false;
            for (int k = 0; k < 3; ++k) differs |= std::abs(c[k] - background[k]) > 6;
            if (!differs) continue;
            const double luma = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
            sum += luma;
            squares += luma * luma;
            sx += x;
            sy += y;
            ++model;
        }
    }
    if (model == 0 || counted == 0) return f;
    f.share = static_cast<double>(model) / counted;
    f.mean = sum / model;
    f.spread = std::sqrt(std::max(0.0, squares / model - f.mean * f.mean));
    f.centreX = sx / model;
    f.centreY = sy / model;
    return f;
}

// The share of pixels outside the caption that differ by more than a little between a and b.
double ChangedShare(const Picture& a, const Picture& b, const int caption[4]) {
    long long changed = 0, counted = 0;
    for (int y = 0; y < a.height && y < b.height; ++y) {
        for (int x = 0; x < a.width && x < b.width; ++x) {
            if (InBox(x, y, caption)) continue;
            ++counted;
            int most = 0;
            for (int k = 0; k < 3; ++k)
                most = std::max(most, std::abs(a.At(x, y)[k] - b.At(x, y)[k]));
            changed += most > 16;
        }
    }
    return counted ? static_cast<double>(changed) / counted : 0.0;
}

// The value of "key":"..." or "key":[...] in the script's line of JSON, as written.
std::string JsonValue(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size() + 3;
    if (json[start] == '"') return json.substr(start + 1, json.find('"', start + 1) - start - 1);
    return json.substr(start, json.find(']', start) + 1 - start);
}

}  // namespace

TEST(WebPage, OpensFromTheFileDrawsTheReliefAndFollowsTheMouse) {
    const std::string folder = ::testing::TempDir() + "page-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0777);
    const std::string home = folder + "/home";
    ::mkdir(home.c_str(), 0700);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        ::setenv(name, home.c_str(), 1);
    ::mkdir(TARNQUIL_PICTURES, 0777);
    // A DEM5A tile of a mountain: a peak, its ridge and gullies, 120 to about 600 m.
    DemXmlParts tile;
    tile.cols = 225;
    tile.rows = 150;
    std::string tuples;
    char line[64];
    for (int r = 0; r < tile.rows; ++r) {
        for (int c = 0; c < tile.cols; ++c) {
            const double x = c / 224.0, y = r / 149.0;
            const double peak =
                std::exp(-((x - 0.6) * (x - 0.6) / 0.06 + (y - 0.45) * (y - 0.45) / 0.1));
            const double ridge = std::exp(-(x + y - 1.0) * (x + y - 1.0) / 0.02);
            const double gullies =
                std::sin(9.0 * x) * std::cos(7.0 * y) + 0.6 * std::sin(23.0 * x + 5.0 * y);
            std::snprintf(line, sizeof line, "地表面,%.2f\r\n",
                          120.0 + 380.0 * peak + 90.0 * ridge + 30.0 * gullies);
            tuples += line;
        }
    }
    tile.tuples = tuples;
    const std::string sheet = folder + "/FG-GML-5238-74-00-DEM5A.xml";
    WriteBytes(sheet, DemXml(tile));
    const std::string page = folder + "/山の地形.html";
    std::ostringstream out, err;
    ASSERT_EQ(RunConvertCommand({"-o", page, sheet}, out, err), 0) << err.str();
    const std::string text = ReadWholeFile(page);
    EXPECT_EQ(text.find("http://"), std::string::npos);
    EXPECT_EQ(text.find("https://"), std::string::npos);

    const std::string prefix = TARNQUIL_PICTURES "/page";
    for (const char* name : {"first", "turned", "nearer", "shifted"})
        std::remove((prefix + "-" + name + ".png").c_str());
    std::string output;
    const std::string command =
        Quoted(TARNQUIL_NODE) + " " + Quoted(TARNQUIL_VIEWERS_DIR "/page.js") + " " +
        Quoted(TARNQUIL_VIEWER_TOOLS) + " " + Quoted(TARNQUIL_CHROMIUM) + " " + Quoted(page) + " " +
        Quoted(prefix) + " " + std::to_string(kWidth) + " " + std::to_string(kHeight);
    ASSERT_EQ(RunCommand(command, output), 0) << command << "\n" << output;
    const std::string json = output.substr(output.rfind("{\"title\""));
    EXPECT_EQ(JsonValue(json, "title"), "FG-GML-5238-74-00-DEM5Aの地形");
    EXPECT_NE(JsonValue(json, "caption").find("出典：国土地理院 基盤地図情報"), std::string::npos);
    EXPECT_EQ(JsonValue(json, "refused"), "[]") << "the page asked the network";
    int caption[4] = {0, 0, 0, 0};
    std::sscanf(JsonValue(json, "box").c_str(), "[%d,%d,%d,%d]", &caption[0], &caption[1],
                &caption[2], &caption[3]);

    const Picture first = ReadPicture(prefix + "-first.png");
    ASSERT_EQ(first.width, kWidth);
    const Figures shown = FiguresOf(first, caption);
    std::printf("page: model %.1f %% of the picture, brightness %.1f, spread %.1f\n",
                100 * shown.share, shown.mean, shown.spread);
    // Not blank: the model fills a good part of the view, lit (the preview's light at its
    // first settings comes from the north, so that the slopes seen are in its shade: about 65,
    // where the ambient light alone gives about 30; neither washed out) and shaded as relief is
    // (a flat shape of one colour spreads by about 1).
    EXPECT_GE(shown.share, 0.15);
    EXPECT_GE(shown.mean, 45.0);
    EXPECT_LE(shown.mean, 235.0);
    EXPECT_GE(shown.spread, 6.0);
    // A drag turns it: much of the picture changes.
    const double turned = ChangedShare(first, ReadPicture(prefix + "-turned.png"), caption);
    std::printf("page: %.1f %% of the picture changed by a drag\n", 100 * turned);
    EXPECT_GE(turned, 0.10);
    // The wheel brings it nearer: it covers more of the view.
    const Figures nearer = FiguresOf(ReadPicture(prefix + "-nearer.png"), caption);
    EXPECT_GE(nearer.share, shown.share * 1.3);
    // A right-button drag shifts it with the pointer, to the right.
    const Figures shifted = FiguresOf(ReadPicture(prefix + "-shifted.png"), caption);
    std::printf("page: centre %.0f,%.0f; nearer %.1f %%; shifted to %.0f,%.0f\n", shown.centreX,
                shown.centreY, 100 * nearer.share, shifted.centreX, shifted.centreY);
    EXPECT_GE(shifted.centreX - shown.centreX, 40.0);
    EXPECT_LE(std::abs(shifted.centreY - shown.centreY), 20.0);
    std::filesystem::remove_all(folder);
}
