// The 3MF package and the web page as the service writes them: the package holds the STL's very
// solid in objects a slicer takes, coloured by the ramp's bands; the page holds the glb the
// plan made for it, and the words that go with the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ColourRamp.h"
#include "GlbWriter.h"
#include "ModelCredits.h"
#include "ModelFiles.h"
#include "ModelPlan.h"
#include "PackageCheck.h"
#include "PageWriter.h"
#include "PlannedModel.h"
#include "PrintPackage.h"
#include "StlWriter.h"
#include "VrmlTestGrid.h"

namespace {

OutputOptions Options(int outCols, int outRows) {
    OutputOptions options;
    options.outCols = outCols;
    options.outRows = outRows;
    return options;
}

// A coast: sea to the west, land rising eastward to a ridge with knolls on it, 20 to 680 m.
TerrainGrid Coast(int cols, int rows) {
    return RegularGrid(cols, rows, [](int i, int j) {
        if (i < 6 + (j % 5)) return -1e-3;  // the sea's marker, -1 m
        return 0.05 + 0.6 * std::sin(0.04 * i) * std::sin(0.04 * i) +
               0.03 * std::cos(0.3 * i + 0.2 * j);
    });
}

std::string Problems(const PackageFacts& facts) {
    std::string text;
    for (const std::string& problem : facts.problems) text += problem + "\n";
    return text;
}

using Point = std::array<float, 3>;

// The corners of a binary STL's facets.
std::vector<Point> StlCorners(const std::string& stl) {
    std::vector<Point> corners;
    for (std::size_t at = 84 + 12; at + 36 <= stl.size(); at += 50) {
        for (int k = 0; k < 3; ++k) {
            Point p;
            std::memcpy(p.data(), stl.data() + at + 12 * k, 12);
            corners.push_back(p);
        }
    }
    return corners;
}

std::string Base64Decoded(const std::string& text) {
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(letters, c);
        if (c == '=' || at == nullptr || c == '\0') break;
        bits = (bits << 6) | static_cast<uint32_t>(at - letters);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 255);
        }
    }
    return bytes;
}

}  // namespace

// The package is the STL's solid: the same facets at the same floats, each corner once in its
// object, one object for the rectangle, its measures the figures'; with colours each surface
// triangle takes the band of its middle height, the walls and the bottom the lowest band.
TEST(PrintPackage, HoldsTheStlsSolidInItsBandsColours) {
    const TerrainGrid grid = Coast(60, 40);
    const std::string folder = FreshFolder("package");
    ColourRamp inMetres;
    inMetres.stops = {{-100.0, false, {0, 0, 255}},
                      {100.0, false, {0, 200, 0}},
                      {400.0, false, {200, 100, 0}},
                      {2000.0, false, {255, 255, 255}}};
    const struct {
        const char* name;
        bool simplified;
        bool colours;
        std::optional<ColourRamp> ramp;
        std::size_t bands;  // of the land, 20 to about 680 m
    } cases[] = {
        {"uniform", false, false, std::nullopt, 0},
        {"simplified", true, false, std::nullopt, 0},
        {"coloured by the default ramp", false, true, std::nullopt, 8},
        {"simplified, a ramp in metres", true, true, inMetres, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options = Options(60, 40);
        if (c.simplified) options.maxErrorMetres = 2.0;
        options.heightColours = c.colours;
        ModelOrder order = Request(folder + "/model.3mf", OutputFormat::ThreeMf, options);
        order.colourRamp = c.ramp;
        order.print.printSize = 120.0;
        order.print.base = 3.0;
        const Result<WriteReport> report = WriteOrder(grid, order);
        ASSERT_TRUE(report) << report.Failure().text;
        order.format = OutputFormat::Stl;
        order.path = folder + "/model.stl";
        ASSERT_TRUE(WriteOrder(grid, order));
        const Result<ModelEstimate> estimate = EstimateOrder(grid, order);
        ASSERT_TRUE(estimate);

        const PackageFacts facts = ReadPackage(ReadWholeFile(folder + "/model.3mf"));
        ASSERT_TRUE(facts.problems.empty()) << Problems(facts);
        ASSERT_EQ(facts.objects.size(), 1u);
        EXPECT_EQ(facts.objects[0].name, "地形");
        const PackageObject& solid = facts.objects[0];
        const std::vector<Point> corners = StlCorners(ReadWholeFile(order.path));
        ASSERT_EQ(solid.triangles.size() * 3, corners.size());
        EXPECT_EQ(static_cast<int64_t>(solid.triangles.size()), report->triangles);
        // Facet for facet, corner for corner.
        std::set<Point> distinct;
        for (std::size_t t = 0; t < solid.triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const auto& v = solid.vertices[solid.triangles[t][k]];
                const Point read{static_cast<float>(v[0]), static_cast<float>(v[1]),
                                 static_cast<float>(v[2])};
                EXPECT_EQ(read, corners[3 * t + k]) << "facet " << t;
                distinct.insert(read);
            }
        }
        EXPECT_EQ(distinct.size(), solid.vertices.size()) << "a corner written twice";
        float high[3] = {0, 0, 0};
        for (const auto& v : solid.vertices)
            for (int axis = 0; axis < 3; ++axis) high[axis] = std::max(high[axis], float(v[axis]));
        EXPECT_EQ(high[0], estimate->printWidthMm);
        EXPECT_EQ(high[1], estimate->printDepthMm);
        EXPECT_EQ(high[2], estimate->printHeightMm);

        if (!c.colours) {
            EXPECT_TRUE(facts.colours.empty());
            continue;
        }
        // The land bands, then the sea's colour.
        ASSERT_EQ(facts.colours.size(), c.bands + 1);
        // Height of a point on z: base + (h - lowest) * vertical, the lowest the sea's -1 m.
        const double lowest = -1.0, base = 3.0;
        const double vertical =
            (estimate->printHeightMm - base) / (estimate->highestMetres - lowest);
        double low = 1e9;
        for (std::size_t k = 0; k < grid.PointCount(); ++k) {
            if (grid.heights.get()[k] > 0) low = std::min(low, grid.heights.get()[k] * 1000.0);
        }
        const double highest = estimate->highestMetres;
        const std::vector<RampBand> bands = RampBands(
            ResolveColourRamp(c.ramp ? *c.ramp : DefaultColourRamp(), low, highest), low, highest);
        ASSERT_EQ(bands.size(), c.bands);
        std::set<int> used;
        for (std::size_t t = 0; t < solid.triangles.size(); ++t) {
            const auto& a = solid.vertices[solid.triangles[t][0]];
            const auto& b = solid.vertices[solid.triangles[t][1]];
            const auto& d = solid.vertices[solid.triangles[t][2]];
            const double up = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
            int expected = 0;  // walls and bottom
            if (up > 0) {
                const double metres = lowest + ((a[2] + b[2] + d[2]) / 3.0 - base) / vertical;
                expected = metres < kRampLandFromMetres ? static_cast<int>(c.bands)
                                                        : static_cast<int>(BandOf(bands, metres));
            }
            // A middle within a hair of a band's edge may fall either side of it.
            if (solid.colours[t] != expected) {
                const double metres = lowest + ((a[2] + b[2] + d[2]) / 3.0 - base) / vertical;
                bool atEdge = false;
                for (const RampBand& band : bands) atEdge |= std::abs(metres - band.from) < 0.01;
                EXPECT_TRUE(atEdge) << "triangle " << t << " at " << metres << " m: colour "
                                    << solid.colours[t] << ", its band " << expected;
            }
            used.insert(solid.colours[t]);
        }
        // Every band and the sea show.
        EXPECT_EQ(used.size(), c.bands + 1);
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", bands[0].colour.r, bands[0].colour.g,
                      bands[0].colour.b);
        EXPECT_EQ(facts.colours[0], hex);
    }
}

// Every figure of the package and the page is the file's size; the page carries the plan's
// glb for it byte for byte, its words escaped, and names no resource of the network.
TEST(WebPage, CarriesThePlansGlbAndItsWords) {
    TerrainGrid grid = Coast(50, 30);
    grid.inputs = {{"/maps/FG-GML-5338-04-00-DEM5A-20240101.xml", "DEM document"},
                   {"/maps/a<b>&c.xml", "DEM document"}};
    const struct {
        const char* name;
        bool colours;
        int intensity;
    } cases[] = {{"grey glb, lit", false, 80}, {"coloured glb, no light", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions options = Options(50, 30);
        options.heightColours = c.colours;
        options.intensity = c.intensity;
        const ModelRequest request = RequestOf(options);
        const Result<ModelPlan> plan = PlanOf(grid, request, FormatSet(OutputFormat::Html));
        ASSERT_TRUE(plan) << plan.Failure().text;
        // The page's glb is the very glb the same request writes: plain or coloured as chosen,
        // as the preview shows it.
        EXPECT_EQ(plan->html.options.heightColours, c.colours);
        EXPECT_EQ(plan->pageImage != nullptr, c.colours);
        const Result<ModelPlan> glbPlan = PlanOf(grid, request, FormatSet(OutputFormat::Glb));
        ASSERT_TRUE(glbPlan) << glbPlan.Failure().text;
        const std::string glbPath = FreshFolder("page-glb") + "/地形.glb";
        ASSERT_TRUE(WriteModel(glbPlan.Value(), OutputFormat::Glb, glbPath));
        const std::string glb = ReadWholeFile(glbPath);
        ASSERT_FALSE(glb.empty());
        const std::string path = FreshFolder("page") + "/地形.html";
        const Result<WriteReport> report = WriteModel(plan.Value(), OutputFormat::Html, path);
        ASSERT_TRUE(report) << report.Failure().text;
        const std::string page = ReadWholeFile(path);
        EXPECT_EQ(report->bytes, page.size());
        const Result<ModelEstimate> estimate = EstimateOf(grid, request);
        ASSERT_TRUE(estimate);
        EXPECT_EQ(estimate->htmlBytes, page.size());

        const std::string open = "<script type=\"application/octet-stream\" id=\"model\">";
        const std::size_t start = page.find(open);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = page.find("</script>", start);
        EXPECT_TRUE(Base64Decoded(page.substr(start + open.size(), end - start - open.size())) ==
                    glb)
            << "the page's model is not the plan's glb";
        const std::string title = "FG-GML-5338-04-00-DEM5A-20240101ほか 1 件の地形";
        EXPECT_NE(page.find("<title>" + title + "</title>"), std::string::npos);
        EXPECT_NE(page.find("<p>出典：国土地理院 基盤地図情報</p>"), std::string::npos);
        EXPECT_EQ(page.find("http://"), std::string::npos);
        EXPECT_EQ(page.find("https://"), std::string::npos);
        EXPECT_NE(page.find(c.intensity > 0 ? "\"level\":0.8" : "{\"light\":null}"),
                  std::string::npos);
        // From the south (azimuth 180), 30 degrees high, to twelve decimals: no trace of the
        // sine of pi, whose last bits differ between C libraries.
        if (c.intensity > 0) {
            EXPECT_NE(page.find("{\"light\":[0,-0.5,0.866025403784],"), std::string::npos)
                << page.substr(page.find("id=\"look\""), 90);
        }
    }
}

// What a model says of itself: its name from the first input, and the attribution its
// inputs' publisher asks for.
TEST(ModelCredits, TitleAndAttributionFollowTheInputs) {
    const struct {
        std::vector<GridInput> inputs;
        const char* title;
        const char* attribution;
    } cases[] = {
        {{}, "地形", ""},
        {{{"/d/FG-GML-5338-04-DEM5A.zip", "DEM zip archive"}},
         "FG-GML-5338-04-DEM5Aの地形",
         "出典：国土地理院 基盤地図情報"},
        {{{"a.mem", "elevation mesh file"}},
         "aの地形",
         "出典：国土地理院 数値地図50mメッシュ（標高）"},
        {{{"C:\\dem\\x.tif", "GeoTIFF"}, {"y.tif", "GeoTIFF"}, {"z.tif", "GeoTIFF"}},
         "xほか 2 件の地形",
         ""},
        {{{"y.tif", "GeoTIFF"}, {"b.xml", "DEM document"}, {"c.mem", "elevation mesh file"}},
         "yほか 2 件の地形",
         "出典：国土地理院 基盤地図情報、出典：国土地理院 数値地図50mメッシュ（標高）"},
    };
    for (const auto& c : cases) {
        TerrainGrid grid;
        grid.inputs = c.inputs;
        EXPECT_EQ(ModelTitle(grid), c.title);
        EXPECT_EQ(SourceAttribution(grid), c.attribution);
    }
}
