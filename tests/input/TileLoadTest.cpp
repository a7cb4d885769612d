// Elevation tiles loaded as users have them: a folder of {z}/{x}/{y}.png or .txt as GSI's
// URLs lay them out, a zip of one, or tiles one by one. Each form gives the same grid, every
// height within 5 cm of the surface the tiles were made from at its point's place; what cannot
// be read is refused naming the file, and within a zip the member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "GsiTestFiles.h"
#include "ImageCodec.h"
#include "Progress.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"
#include "TileTestFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// About 0.3 down to the south, 0.2 up to the east and a ripple of 1.1 km: a height half a
// pixel (2 m) from its place is 40 cm or more off.
double Slope(double latitude, double longitude) {
    return 800.0 + 33300.0 * (latitude - 35.36) + 18200.0 * (longitude - 138.73) +
           20.0 * std::sin(2.0 * kPi * (latitude - 35.36) / 0.01);
}

// A fresh folder of its own under the test's temporary folder.
std::string Folder(const std::string& name) {
    const std::string path = GsiTempPath(name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// Writes bytes to folder/name, making the folders on the way.
std::string Put(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, bytes);
    return path;
}

// Two by two tiles at zoom 15 around 35.36 N 138.73 E, as "15/x/y.ext" with their bytes.
std::vector<std::pair<std::string, std::string>> SlopeTiles(bool png) {
    const TileKey first = TileAt(15, 35.36, 138.73);
    std::vector<std::pair<std::string, std::string>> tiles;
    for (int64_t y = 0; y < 2; ++y) {
        for (int64_t x = 0; x < 2; ++x) {
            const TileKey key{15, first.x + x, first.y + y};
            const std::vector<double> metres = TileMetres(key, Slope);
            tiles.push_back({TileKeyText(key) + (png ? ".png" : ".txt"),
                             png ? PngTile(metres) : TextTile(metres)});
        }
    }
    return tiles;
}

// The largest distance, metres, of a grid's heights from the surface at their points' centres.
double Farthest(const TerrainGrid& grid) {
    const GeoBounds& b = grid.bounds;
    double worst = 0;
    for (int32_t r = 0; r < grid.rows; ++r) {
        const double latitude = (b.north - (r + 0.5) * (b.north - b.south) / grid.rows) / 3600;
        for (int32_t c = 0; c < grid.cols; ++c) {
            const double longitude = (b.west + (c + 0.5) * (b.east - b.west) / grid.cols) / 3600;
            const float h = grid.Height(r, c);
            const double off =
                h == kNoHeightKm ? 1e9 : std::fabs(h * 1000.0 - Slope(latitude, longitude));
            worst = std::max(worst, off);
        }
    }
    return worst;
}

TEST(TileLoad, EveryFormGivesTheSameHeightsAtTheirPlaces) {
    const auto png = SlopeTiles(true);
    const auto text = SlopeTiles(false);
    // A folder as GSI's URLs lay it out; one with the text tiles a folder down, beside files
    // that are not tiles.
    const std::string pngFolder = Folder("dem_png");
    for (const auto& [name, bytes] : png) Put(pngFolder, name, bytes);
    const std::string textFolder = Folder("dem-text");
    for (const auto& [name, bytes] : text) Put(textFolder, "dem5a/" + name, bytes);
    Put(textFolder, "readme.txt", "出典：国土地理院\n");
    Put(textFolder, "dem5a/15/Thumbs.db", "x");
    // Zips of each, one of them with its folders' own entries and its members in another order.
    std::vector<std::pair<std::string, std::string>> zipped = {{"15/", ""}};
    for (auto it = png.rbegin(); it != png.rend(); ++it) zipped.push_back(*it);
    const std::string pngZip = GsiTempPath("dem_png.zip");
    WriteBytes(pngZip, ZipBytes(zipped));
    std::vector<std::pair<std::string, std::string>> textMembers;
    for (const auto& [name, bytes] : text) textMembers.push_back({"dem5a/" + name, bytes});
    const std::string textZip = GsiTempPath("dem5a.zip");
    WriteBytes(textZip, ZipBytes(textMembers));
    // The tiles one by one, in another order.
    const std::vector<std::string> files = {
        pngFolder + "/" + png[3].first, textFolder + "/dem5a/" + text[0].first,
        pngFolder + "/" + png[1].first, pngFolder + "/" + png[2].first};

    const Result<TerrainGrid> first = LoadTerrainInputs({pngFolder});
    ASSERT_TRUE(first) << first.Failure().text;
    EXPECT_EQ(first->cols, 512);
    EXPECT_NEAR(first->rows, 512, 1);
    EXPECT_LT(Farthest(first.Value()), 0.05);
    ASSERT_EQ(first->inputs.size(), 1u);
    EXPECT_EQ(first->inputs[0].kind, "elevation tile folder");
    EXPECT_TRUE(first->products.empty());

    const struct {
        const char* name;
        std::vector<std::string> paths;
        const char* kind;
    } cases[] = {
        {"text folder", {textFolder}, "elevation tile folder"},
        {"zip of PNG tiles", {pngZip}, "elevation tile zip archive"},
        {"zip of text tiles", {textZip}, "elevation tile zip archive"},
        {"tiles one by one", files, "elevation tile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TerrainGrid> grid = LoadTerrainInputs(c.paths);
        ASSERT_TRUE(grid) << grid.Failure().text;
        ASSERT_EQ(grid->PointCount(), first->PointCount());
        EXPECT_TRUE(std::equal(grid->heights.get(), grid->heights.get() + grid->PointCount(),
                               first->heights.get()));
        EXPECT_EQ(grid->bounds.north, first->bounds.north);
        EXPECT_EQ(grid->bounds.west, first->bounds.west);
        EXPECT_EQ(grid->cellSizeX, first->cellSizeX);
        EXPECT_EQ(grid->inputs[0].kind, c.kind);
    }
}

// A tile without data inside the land is filled as a DEM's gaps are, or kept as the sea.
TEST(TileLoad, GapsAreFilledUnlessKept) {
    const TileKey key = TileAt(15, 35.36, 138.73);
    std::vector<double> metres = TileMetres(key, Slope);
    for (int r = 100; r < 110; ++r)
        for (int c = 100; c < 110; ++c) metres[r * 256 + c] = std::nan("");
    const std::string folder = Folder("gap");
    Put(folder, TileKeyText(key) + ".png", PngTile(metres));
    const Result<TerrainGrid> filled = LoadTerrainInputs({folder});
    LoadOptions keep;
    keep.keepGaps = true;
    const Result<TerrainGrid> kept = LoadTerrainInputs({folder}, keep);
    ASSERT_TRUE(filled && kept);
    const auto without = [](const TerrainGrid& grid) {
        return std::count(grid.heights.get(), grid.heights.get() + grid.PointCount(), kNoHeightKm);
    };
    EXPECT_EQ(without(filled.Value()), 0);
    EXPECT_GE(without(kept.Value()), 100);
    EXPECT_LE(without(kept.Value()), 140);
}

TEST(TileLoad, RefusalsNameTheFileAndTheMember) {
    const std::vector<double> flat(256 * 256, 12.5);
    const std::string png = PngTile(flat);
    std::string damaged = png;
    damaged[damaged.find("IDAT") + 6] ^= 0x55;
    std::vector<unsigned char> narrowPixels(255 * 256 * 3, 0);
    std::string narrow;
    EncodePng(narrowPixels.data(), 255, 256, 3, narrow);

    const std::string mixed = Folder("mixed");
    Put(mixed, "15/29000/12900.png", png);
    const std::string odd = Put(mixed, "16/58000/25800.png", png);
    const std::string broken = Folder("broken");
    Put(broken, "15/29000/12900.png", png);
    const std::string bad = Put(broken, "15/29000/12901.png", damaged);
    const std::string narrowZip = GsiTempPath("narrow.zip");
    WriteBytes(narrowZip, ZipBytes({{"15/29000/12900.png", png}, {"15/29001/12900.png", narrow}}));
    const std::string deepZip = GsiTempPath("deep.zip");
    WriteBytes(deepZip, ZipBytes({{"30/1/2.png", png}}));
    const std::string unnamed = GsiTempPath("12900.png");
    WriteBytes(unnamed, png);
    const std::string badText = Folder("bad-text");
    const std::string lines = Put(badText, "14/14547/6463.txt", "1,2,3\n4,5,6\n");
    const std::string big = Folder("big");
    const std::string huge = Put(big, "14/14547/6463.txt", std::string(5 << 20, ' ') + "1,2");
    const std::string twiceA = GsiTempPath("a.zip"), twiceB = GsiTempPath("b.zip");
    WriteBytes(twiceA, ZipBytes({{"15/29000/12900.png", png}}));
    WriteBytes(twiceB, ZipBytes({{"15/29001/12900.png", png}, {"15/29000/12900.png", png}}));
    const std::string empty = Folder("empty");
    const std::string deepFolder = Folder("five-deep");
    Put(deepFolder, "a/b/c/15/29000/12900.png", png);
    const std::string dem = GsiTempPath("dem.xml");
    WriteBytes(dem, DemXml({}));

    const struct {
        std::vector<std::string> paths;
        std::string path;
        FaultKind kind;
        std::string text;
    } cases[] = {
        {{mixed},
         odd,
         FaultKind::BadContent,
         "a zoom 16 tile cannot be joined with the zoom 15 tiles of " + mixed +
             "/15/29000/12900.png"},
        {{broken}, bad, FaultKind::BadContent, "damaged PNG (chunk IDAT does not match its CRC)"},
        {{narrowZip},
         narrowZip,
         FaultKind::BadContent,
         "15/29001/12900.png: not 256 x 256 pixels but 255 x 256"},
        {{deepZip},
         deepZip,
         FaultKind::BadContent,
         "30/1/2.png: zoom 30 is deeper than 18, the deepest elevation tiles are made at"},
        {{unnamed},
         unnamed,
         FaultKind::NotAnInput,
         "an elevation tile must be named {z}/{x}/{y}.png or .txt (its zoom, column and row), "
         "which tells where it lies"},
        {{badText}, lines, FaultKind::BadContent, "line 1 holds 3 heights, not 256"},
        {{big}, huge, FaultKind::TooLarge, "larger than 4 MiB, which no elevation tile is"},
        {{twiceA, twiceB},
         twiceB,
         FaultKind::BadContent,
         "15/29000/12900.png: the tile 15/29000/12900 is given twice: " + twiceA +
             ": 15/29000/12900.png and " + twiceB + ": 15/29000/12900.png"},
        {{empty},
         empty,
         FaultKind::NotAnInput,
         "holds no elevation tiles ({z}/{x}/{y}.png or .txt)"},
        {{deepFolder},
         deepFolder,
         FaultKind::NotAnInput,
         "holds no elevation tiles ({z}/{x}/{y}.png or .txt)"},
        {{mixed, dem},
         dem,
         FaultKind::NotAnInput,
         "a DEM document cannot be joined with an elevation tile folder"},
        {{dem, mixed},
         mixed,
         FaultKind::NotAnInput,
         "an elevation tile folder cannot be joined with a DEM document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<TerrainGrid> grid = LoadTerrainInputs(c.paths);
        ASSERT_FALSE(grid);
        EXPECT_EQ(grid.Failure().kind, c.kind);
        EXPECT_EQ(grid.Failure().path, c.path);
        EXPECT_EQ(grid.Failure().text, c.text);
    }
}

// Keeps every part reported; asks to stop at report stopAt (from 1).
class Stopper final : public Progress {
  public:
    explicit Stopper(std::size_t stopAt) : stopAt_(stopAt) {}
    bool Advance(double fraction) override {
        parts.push_back(fraction);
        return parts.size() < stopAt_;
    }
    std::vector<double> parts;

  private:
    std::size_t stopAt_;
};

// A load of tiles reports parts that only grow, up to the whole, and stops at any of them.
TEST(TileLoad, ReportsAsItReadsAndStopsWhenAsked) {
    const std::string folder = Folder("progress");
    for (const auto& [name, bytes] : SlopeTiles(true)) Put(folder, name, bytes);
    const std::string zip = GsiTempPath("progress.zip");
    WriteBytes(zip, ZipBytes(SlopeTiles(false)));
    for (const std::string& path : {folder, zip}) {
        SCOPED_TRACE(path);
        Stopper whole(1000);
        ASSERT_TRUE(LoadTerrainInputs({path}, {}, &whole));
        ASSERT_GE(whole.parts.size(), 5u);  // a part for each tile at least
        EXPECT_TRUE(std::is_sorted(whole.parts.begin(), whole.parts.end()));
        EXPECT_EQ(whole.parts.back(), 1.0);
        for (std::size_t stop = 1; stop < whole.parts.size(); ++stop) {
            Stopper stopper(stop);
            const Result<TerrainGrid> grid = LoadTerrainInputs({path}, {}, &stopper);
            ASSERT_FALSE(grid) << stop;
            EXPECT_EQ(grid.Failure().kind, FaultKind::Cancelled) << stop;
            EXPECT_EQ(stopper.parts.size(), stop);
        }
    }
}

}  // namespace
