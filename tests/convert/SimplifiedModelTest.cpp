// Simplified glb and STL models and height colours, through the conversion service: each file
// is read back and measured against the grid it was made from, without the simplifier's help
// (every grid point is located in the written triangles), and the ramp's colours are looked
// up where a viewer looks them up. The Khronos validator, assimp and admesh read such files in
// ReadersTest.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "ColourRamp.h"
#include "Conversion.h"
#include "GridLayout.h"
#include "ImageCodec.h"
#include "ModelFiles.h"
#include "ReadLittleEndian.h"
#include "SurfaceCheck.h"
#include "VrmlTestGrid.h"

namespace {

constexpr double kSeaKm = -0.001;

// What a test needs of a written glb: the vertex positions (metres, glTF's frame), the
// texture coordinates when there are any, the triangles and the embedded image.
struct GlbModel {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<uint32_t> indices;
    std::string json;
    std::string image;
};

// The 16-bit little-endian number at byte at.
uint32_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<uint8_t>(bytes[at]) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

// The whole numbers that follow "key": in text, in order.
std::vector<int64_t> Values(const std::string& text, const std::string& key) {
    std::vector<int64_t> values;
    const std::string quoted = "\"" + key + "\":";
    for (std::size_t at = text.find(quoted); at != std::string::npos;
         at = text.find(quoted, at + 1)) {
        values.push_back(std::stoll(text.substr(at + quoted.size(), 20)));
    }
    return values;
}

// The JSON array that follows "key": (brackets matched), or "" when there is none.
std::string Section(const std::string& json, const std::string& key) {
    const std::size_t start = json.find("\"" + key + "\":[");
    if (start == std::string::npos) return {};
    int depth = 0;
    for (std::size_t k = json.find('[', start); k < json.size(); ++k) {
        if (json[k] == '[') ++depth;
        if (json[k] == ']' && --depth == 0) return json.substr(start, k + 1 - start);
    }
    return {};
}

// Reads the file our writer makes: accessors in the order POSITION, NORMAL, TEXCOORD_0,
// indices, each on the view of the same place, the image's view last.
GlbModel ReadGlb(const std::string& bytes) {
    GlbModel model;
    if (bytes.size() < 28) {
        ADD_FAILURE() << "not a glb";
        return model;
    }
    const uint32_t jsonLength = U32(bytes, 12);
    model.json = bytes.substr(20, jsonLength);
    const std::string bin = bytes.substr(20 + jsonLength + 8);
    const std::string accessors = Section(model.json, "accessors");
    const std::string views = Section(model.json, "bufferViews");
    const std::vector<int64_t> counts = Values(accessors, "count");
    const std::vector<int64_t> types = Values(accessors, "componentType");
    const std::vector<int64_t> offsets = Values(views, "byteOffset");
    const std::vector<int64_t> lengths = Values(views, "byteLength");
    const bool normals = model.json.find("\"NORMAL\"") != std::string::npos;
    const bool texCoords = model.json.find("\"TEXCOORD_0\"") != std::string::npos;
    const std::size_t texCoordAccessor = normals ? 2 : 1;
    const std::size_t indexAccessor = texCoordAccessor + (texCoords ? 1 : 0);
    EXPECT_FALSE(counts.empty());
    if (counts.empty() || offsets.size() < counts.size()) return model;
    for (int64_t v = 0; v < counts[0]; ++v) {
        const std::size_t at = static_cast<std::size_t>(offsets[0] + 12 * v);
        model.positions.push_back({F32(bin, at), F32(bin, at + 4), F32(bin, at + 8)});
    }
    if (texCoords) {
        for (int64_t v = 0; v < counts[texCoordAccessor]; ++v) {
            const std::size_t at = static_cast<std::size_t>(offsets[texCoordAccessor] + 8 * v);
            model.texCoords.push_back({F32(bin, at), F32(bin, at + 4)});
        }
    }
    // Without an index accessor the vertices are drawn as points.
    const bool indexed = counts.size() > indexAccessor;
    const bool shortIndices = indexed && types[indexAccessor] == 5123;
    for (int64_t k = 0; indexed && k < counts[indexAccessor]; ++k) {
        const std::size_t at = static_cast<std::size_t>(offsets[indexAccessor]) +
                               static_cast<std::size_t>(k) * (shortIndices ? 2 : 4);
        model.indices.push_back(shortIndices ? U16(bin, at) : U32(bin, at));
    }
    if (offsets.size() > indexAccessor + 1) {
        model.image = bin.substr(static_cast<std::size_t>(offsets.back()),
                                 static_cast<std::size_t>(lengths.back()));
    }
    return model;
}

// How the written surface lies over the grid's points.
struct Measured {
    double maxErrorMetres = 0.0;  // over the covered points (land only, with landOnly)
    int64_t uncovered = 0;        // points under no triangle (land only, with landOnly)
    int64_t seaTriangles = 0;     // triangles with all three corners at the sea marker
};

// Locates every grid point in the triangles of model, a glb of grid at full resolution with
// factor exaggeration, and compares its height with the plane of the triangle it lies in, in
// the written coordinates: x and z where the grid's layout puts the point, as the writer
// places them. With landOnly, sea points are neither measured nor required to be covered.
Measured MeasureSurface(const TerrainGrid& grid, double exaggeration, const GlbModel& model,
                        bool landOnly = false) {
    Measured measured;
    // The grid column and row of each vertex, from its position (the inverse of the layout).
    std::vector<std::array<int32_t, 2>> cells;
    for (const auto& p : model.positions) {
        cells.push_back(
            {static_cast<int32_t>(std::lround((p[0] + grid.halfWidth * 1000.0) / grid.cellSizeX)),
             static_cast<int32_t>(
                 std::lround((p[2] - grid.halfDepth * 1000.0) / grid.cellSizeY + grid.rows - 1))});
    }
    // Rounded to floats as the writer rounds vertices, so that a point on the area's edge lies
    // exactly on the edge's line.
    auto pointX = [&](int32_t i) {
        return static_cast<double>(
            static_cast<float>(-static_cast<double>(ColumnX(grid, i)) * 1000.0));
    };
    auto pointZ = [&](int32_t j) {
        return static_cast<double>(static_cast<float>(static_cast<double>(RowZ(grid, j)) * 1000.0));
    };
    std::vector<char> covered(grid.PointCount(), 0);
    for (std::size_t k = 0; k + 2 < model.indices.size(); k += 3) {
        const uint32_t v[3] = {model.indices[k], model.indices[k + 1], model.indices[k + 2]};
        const auto& a = model.positions[v[0]];
        const auto& b = model.positions[v[1]];
        const auto& c = model.positions[v[2]];
        const float seaY = static_cast<float>(kSeaKm * exaggeration * 1000.0);
        if (a[1] == seaY && b[1] == seaY && c[1] == seaY) ++measured.seaTriangles;
        const double area =
            (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[2]) - a[2]) -
            (static_cast<double>(c[0]) - a[0]) * (static_cast<double>(b[2]) - a[2]);
        EXPECT_NE(area, 0.0) << "a flat triangle";
        if (area == 0.0) continue;
        const int32_t iLow = std::min({cells[v[0]][0], cells[v[1]][0], cells[v[2]][0]});
        const int32_t iHigh = std::max({cells[v[0]][0], cells[v[1]][0], cells[v[2]][0]});
        const int32_t jLow = std::min({cells[v[0]][1], cells[v[1]][1], cells[v[2]][1]});
        const int32_t jHigh = std::max({cells[v[0]][1], cells[v[1]][1], cells[v[2]][1]});
        for (int32_t j = std::max(jLow, 0); j <= std::min(jHigh, grid.rows - 1); ++j) {
            for (int32_t i = std::max(iLow, 0); i <= std::min(iHigh, grid.cols - 1); ++i) {
                const double x = pointX(i), z = pointZ(j);
                // Barycentric weights of the point, each the share of the sub-triangle
                // opposite a corner; a point on an edge belongs to both of its triangles.
                const double wa = ((static_cast<double>(b[0]) - x) * (c[2] - z) -
                                   (static_cast<double>(c[0]) - x) * (b[2] - z)) /
                                  area;
                const double wb = ((static_cast<double>(c[0]) - x) * (a[2] - z) -
                                   (static_cast<double>(a[0]) - x) * (c[2] - z)) /
                                  area;
                const double wc = 1.0 - wa - wb;
                const double slack = -1e-6;
                if (wa < slack || wb < slack || wc < slack) continue;
                const double height = grid.Height(j, i);
                if (landOnly && height < -0.0008) continue;
                const double surface = wa * a[1] + wb * b[1] + wc * c[1];
                const double error = std::fabs(surface - height * exaggeration * 1000.0);
                measured.maxErrorMetres = std::max(measured.maxErrorMetres, error);
                covered[static_cast<std::size_t>(j) * grid.cols + i] = 1;
            }
        }
    }
    for (std::size_t p = 0; p < covered.size(); ++p) {
        if (!covered[p] && !(landOnly && grid.heights[p] < -0.0008)) ++measured.uncovered;
    }
    return measured;
}

// Rolling hills with a ridge, a cliff, a metre of noise and a coast to the south, 200 x 150
// points of 10 x 12 m.
TerrainGrid GeneratedTerrain(bool sea = true) {
    TerrainGrid grid = RegularGrid(200, 150, [sea](int c, int r) {
        const double x = c * 0.05, y = r * 0.06;
        double m = 180.0 + 120.0 * std::sin(x) * std::cos(y * 0.7) +
                   40.0 * std::sin(2.3 * x + 1.7 * y) + 60.0 * std::exp(-std::fabs(c - r));
        if (c > 120) m += 25.0;
        const unsigned hash =
            (static_cast<unsigned>(c) * 73856093u) ^ (static_cast<unsigned>(r) * 19349663u);
        m += (hash % 1000u) * 0.001;
        if (sea) m -= 400.0 * std::max(0.0, (r - 100) / 150.0);
        return m < 0.0 ? kSeaKm : m * 0.001;
    });
    grid.cellSizeX = 10.0;
    grid.cellSizeY = 12.0;
    grid.halfWidth = grid.cellSizeX * (grid.cols - 1) * 0.0005;
    grid.halfDepth = grid.cellSizeY * (grid.rows - 1) * 0.0005;
    return grid;
}

// The committed 32 x 32 window of a real DEM5A tile (5.04 x 6.17 m cells, 内水面 as sea).
TerrainGrid RealWindow() {
    std::vector<double> metres;
    std::ifstream in(SIMPLIFY_TEST_DATA "/FG-GML-5238-74-00-DEM5A-window.txt");
    for (double h; in >> h;) metres.push_back(h);
    EXPECT_EQ(metres.size(), 32u * 32u) << "missing test data";
    metres.resize(32 * 32, 0.0);
    TerrainGrid grid = RegularGrid(32, 32, [&](int c, int r) {
        const double h = metres[static_cast<std::size_t>(r) * 32 + c];
        return h < -9000.0 ? kSeaKm : h * 0.001;
    });
    grid.cellSizeX = 5.04;
    grid.cellSizeY = 6.17;
    grid.halfWidth = grid.cellSizeX * 31 * 0.0005;
    grid.halfDepth = grid.cellSizeY * 31 * 0.0005;
    return grid;
}

// Options for a simplified model of the whole grid.
OutputOptions Simplified(const TerrainGrid& grid, double maxErrorMetres,
                         double exaggeration = 1.0) {
    OutputOptions options;
    options.outCols = grid.cols;
    options.outRows = grid.rows;
    options.maxErrorMetres = maxErrorMetres;
    options.exaggeration = exaggeration;
    return options;
}

// Writes grid as format with options (and ramp) into folder; the report, and the bytes.
std::string WriteFile(const TerrainGrid& grid, OutputFormat format, const OutputOptions& options,
                      const std::string& folder, WriteReport* report = nullptr,
                      const ModelOrder* base = nullptr) {
    const std::string path = folder + "/" + ModelName(format);
    ModelOrder request = base != nullptr ? *base : ModelOrder{};
    request.path = path;
    request.format = format;
    request.options = options;
    const Result<WriteReport> written = WriteOrder(grid, request);
    EXPECT_TRUE(written) << written.Failure().text;
    if (written && report != nullptr) *report = written.Value();
    return ReadWholeFile(path);
}

}  // namespace

TEST(SimplifiedModel, EveryPointStaysWithinTheBoundAndTrianglesFallAsItGrows) {
    const TerrainGrid generated = GeneratedTerrain();
    const TerrainGrid real = RealWindow();
    const struct {
        const char* name;
        const TerrainGrid* grid;
        double exaggeration;
        std::vector<double> bounds;  // rising
    } cases[] = {
        {"generated", &generated, 1.0, {0.2, 0.5, 1.0, 2.0, 5.0, 20.0}},
        {"generated, factor 2.5", &generated, 2.5, {0.5, 1.0, 5.0}},
        {"real DEM5A window", &real, 1.0, {0.1, 0.5, 1.0, 3.0}},
    };
    const std::string folder = FreshFolder("simplified-bound");
    for (const auto& c : cases) {
        int64_t previous = std::numeric_limits<int64_t>::max();
        for (const double bound : c.bounds) {
            SCOPED_TRACE(std::string(c.name) + ", bound " + std::to_string(bound));
            WriteReport report;
            const GlbModel model =
                ReadGlb(WriteFile(*c.grid, OutputFormat::Glb,
                                  Simplified(*c.grid, bound, c.exaggeration), folder, &report));
            const Measured measured = MeasureSurface(*c.grid, c.exaggeration, model);
            EXPECT_EQ(measured.uncovered, 0);
            // Positions are floats in metres: a few millimetres of rounding at most.
            EXPECT_LE(measured.maxErrorMetres, bound * c.exaggeration + 0.005);
            EXPECT_LE(report.errorMetres, bound * c.exaggeration);
            EXPECT_NEAR(report.errorMetres, measured.maxErrorMetres, 0.005);
            EXPECT_TRUE(report.simplified);
            const int64_t triangles = static_cast<int64_t>(model.indices.size() / 3);
            EXPECT_EQ(report.triangles, triangles);
            EXPECT_LT(triangles, 2 * int64_t{c.grid->cols - 1} * (c.grid->rows - 1));
            EXPECT_LT(triangles, previous);
            previous = triangles;
        }
    }
}

TEST(SimplifiedModel, FlatGroundIsTwoTrianglesAndItsSolidTwelveFacets) {
    const std::string folder = FreshFolder("simplified-flat");
    const struct {
        const char* name;
        double heightKm;
        bool writeSea;
        size_t glbTriangles;
    } cases[] = {{"flat land", 0.25, true, 2},
                 {"flat sea", kSeaKm, true, 2},
                 // Nothing but sea left out: the glb keeps the corners as points; the solid,
                 // shaped to the land, has nothing to be made of.
                 {"flat sea left out", kSeaKm, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TerrainGrid grid = RegularGrid(90, 70, [&](int, int) { return c.heightKm; });
        WriteReport report;
        OutputOptions options = Simplified(grid, 0.5);
        options.writeSea = c.writeSea;
        const GlbModel model =
            ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder, &report));
        EXPECT_EQ(model.indices.size(), 3 * c.glbTriangles);
        EXPECT_EQ(model.positions.size(), 4u);
        EXPECT_EQ(MeasureSurface(grid, 1.0, model, !c.writeSea).uncovered, 0);
        EXPECT_EQ(model.json.find("\"mode\":0") != std::string::npos, c.glbTriangles == 0);
        if (!c.writeSea) {
            ModelOrder order;
            order.path = folder + "/nothing.stl";
            order.format = OutputFormat::Stl;
            order.options = options;
            const Result<WriteReport> refused = WriteOrder(grid, order);
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.Failure().kind, FaultKind::NoLand);
            EXPECT_FALSE(std::filesystem::exists(order.path));
            continue;
        }
        const std::string stl = WriteFile(grid, OutputFormat::Stl, options, folder, &report);
        // Two of surface, two of wall under each of the four sides, two of bottom.
        EXPECT_EQ(U32(stl, 80), 12u);
        EXPECT_EQ(stl.size(), 84u + 12u * 50u);
        EXPECT_EQ(report.triangles, 12);
    }
}

TEST(SimplifiedModel, SeaIsLeftOutWithoutLeavingLandUncovered) {
    // A coast: flat sea to the south of hills. The sea rule leaves out every triangle of three
    // sea corners and no land point; with the sea kept, flat sea costs only a few triangles.
    const TerrainGrid grid = GeneratedTerrain();
    const std::string folder = FreshFolder("simplified-sea");
    OutputOptions options = Simplified(grid, 1.0);
    const GlbModel withSea = ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder));
    options.writeSea = false;
    const GlbModel noSea = ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder));
    const Measured land = MeasureSurface(grid, 1.0, noSea, true);
    EXPECT_EQ(land.uncovered, 0);
    EXPECT_LE(land.maxErrorMetres, 1.005);
    EXPECT_EQ(land.seaTriangles, 0);
    const Measured all = MeasureSurface(grid, 1.0, withSea);
    EXPECT_EQ(all.uncovered, 0);
    EXPECT_GT(all.seaTriangles, 0);
    EXPECT_LT(noSea.indices.size(), withSea.indices.size());
    // The sea covers about a sixth of the area; far fewer triangles than that share.
    EXPECT_LT(all.seaTriangles * 50, static_cast<int64_t>(withSea.indices.size() / 3));
}

namespace {

// The coast as written in a glb of grid at full resolution: its triangles over the grid's
// points, found from the vertex positions (the inverse of the layout, as MeasureSurface finds
// them), checked without the simplifier's help.
SurfaceCheck WrittenCoast(const TerrainGrid& grid, const GlbModel& model, bool dropSea) {
    std::vector<uint32_t> points;
    for (const auto& p : model.positions) {
        const int64_t col = std::lround((p[0] + grid.halfWidth * 1000.0) / grid.cellSizeX);
        const int64_t row =
            std::lround((p[2] - grid.halfDepth * 1000.0) / grid.cellSizeY + grid.rows - 1);
        points.push_back(static_cast<uint32_t>(row * grid.cols + col));
    }
    const HeightField field{grid.heights.get(), grid.cols, grid.rows, grid.cellSizeX,
                            grid.cellSizeY};
    return CheckSurface(field, points, model.indices, dropSea);
}

}  // namespace

TEST(SimplifiedModel, CoastsStayWithinACellOfTheCoastOnARealDownload) {
    // A real coastal download of eight DEM5B tiles (its sea as the readers give it), kept
    // beside the project with the shared sample data rather than committed (239 KB).
    const std::string zip = TARNQUIL_DEM5B_ZIP;
    if (!std::ifstream(zip)) GTEST_SKIP() << "no " << zip << " on this machine";
    const Result<TerrainGrid> loaded = LoadTerrain({zip});
    ASSERT_TRUE(loaded) << loaded.Failure().text;
    const TerrainGrid& grid = loaded.Value();
    const std::string folder = FreshFolder("simplified-coast");
    for (const bool writeSea : {true, false}) {
        for (const double bound : {0.5, 1.0, 3.0}) {
            SCOPED_TRACE(std::string(writeSea ? "sea kept" : "sea left out") + ", bound " +
                         std::to_string(bound));
            OutputOptions options = Simplified(grid, bound);
            options.writeSea = writeSea;
            WriteReport report;
            const GlbModel model =
                ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder, &report));
            const SurfaceCheck coast = WrittenCoast(grid, model, !writeSea);
            // No land corner over open sea, no sea triangle over inland or over land and open
            // sea both; the open sea at its marker where it is kept.
            EXPECT_EQ(coast.landOverOpenSea, 0);
            EXPECT_EQ(coast.seaOverLand, 0);
            EXPECT_EQ(coast.openSeaErrorKm, 0.0);
            EXPECT_EQ(coast.notCounterClockwise, 0);
            EXPECT_EQ(coast.overlapping, 0);
            // Every land point (every point with the sea) under the written surface, within
            // the bound.
            const Measured measured = MeasureSurface(grid, 1.0, model, !writeSea);
            EXPECT_EQ(measured.uncovered, 0);
            EXPECT_LE(measured.maxErrorMetres, bound + 0.005);
            EXPECT_EQ(coast.uncovered, 0);
            // Far fewer triangles than the grid's even so.
            EXPECT_LT(report.triangles * 50, 2 * int64_t{grid.cols - 1} * (grid.rows - 1));
        }
    }
}

TEST(SimplifiedModel, BudgetStopsTheRefinementAndReportsTheErrorReached) {
    const TerrainGrid grid = GeneratedTerrain();
    const std::string folder = FreshFolder("simplified-budget");
    const struct {
        double maxErrorMetres;
        int64_t maxTriangles;
    } cases[] = {{0.0, 500}, {0.0, 2000}, {0.01, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxTriangles);
        OutputOptions options = Simplified(grid, c.maxErrorMetres);
        options.maxTriangles = c.maxTriangles;
        WriteReport report;
        const GlbModel model =
            ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder, &report));
        EXPECT_LE(static_cast<int64_t>(model.indices.size() / 3), c.maxTriangles);
        EXPECT_GT(static_cast<int64_t>(model.indices.size() / 3), c.maxTriangles * 9 / 10);
        const Measured measured = MeasureSurface(grid, 1.0, model);
        EXPECT_EQ(measured.uncovered, 0);
        EXPECT_NEAR(report.errorMetres, measured.maxErrorMetres, 0.005);
        EXPECT_GT(report.errorMetres, 0.01);
    }
}

TEST(SimplifiedModel, VrmlIgnoresTheBoundAndUniformFilesStayAsTheyWere) {
    const TerrainGrid grid = GeneratedTerrain();
    const std::string folder = FreshFolder("simplified-vrml");
    OutputOptions uniform;
    uniform.outCols = 40;
    uniform.outRows = 30;
    OutputOptions bounded = uniform;
    bounded.maxErrorMetres = 1.0;
    const std::string vrml = WriteFile(grid, OutputFormat::Vrml, uniform, folder);
    EXPECT_EQ(WriteFile(grid, OutputFormat::Vrml, bounded, folder), vrml);
    // With --size the simplification starts from the sampled grid.
    WriteReport report;
    WriteFile(grid, OutputFormat::Glb, bounded, folder, &report);
    EXPECT_EQ(report.outCols, 40);
    EXPECT_EQ(report.outRows, 30);
    EXPECT_LT(report.triangles, 2 * 39 * 29);
}

namespace {

// The colour a viewer shows at texture coordinate v of a one-texel-wide ramp image: linear
// between texel centres, clamped to the edge texels.
std::array<double, 3> Sample(const DecodedImage& image, double v) {
    const double position = std::clamp(v * image.height - 0.5, 0.0, image.height - 1.0);
    const int below = static_cast<int>(position);
    const int above = std::min(below + 1, image.height - 1);
    const double f = position - below;
    std::array<double, 3> colour{};
    for (int k = 0; k < 3; ++k) {
        colour[k] = image.pixels[3 * below + k] * (1.0 - f) + image.pixels[3 * above + k] * f;
    }
    return colour;
}

void ExpectColour(const std::array<double, 3>& actual, const Rgb& expected, const char* what) {
    EXPECT_NEAR(actual[0], expected.r, 1.0) << what;
    EXPECT_NEAR(actual[1], expected.g, 1.0) << what;
    EXPECT_NEAR(actual[2], expected.b, 1.0) << what;
}

// The lowest and highest land heights of grid, metres.
std::array<double, 2> LandRange(const TerrainGrid& grid) {
    double low = 1e9, high = -1e9;
    for (std::size_t p = 0; p < grid.PointCount(); ++p) {
        const double h = grid.heights[p];
        if (h < -0.0008) continue;
        low = std::min(low, h * 1000.0);
        high = std::max(high, h * 1000.0);
    }
    return {low, high};
}

// Checks that every vertex of model shows the colour of its height on ramp (resolved over
// grid's land; sea blue for the sea unless the ramp has its own), and that the lowest and
// highest land vertices show low and high.
void ExpectRampColours(const GlbModel& model, const TerrainGrid& grid, ColourRamp ramp,
                       double exaggeration, const Rgb& low, const Rgb& high) {
    EXPECT_NE(model.json.find("\"wrapT\":33071"), std::string::npos) << model.json;
    ASSERT_EQ(model.texCoords.size(), model.positions.size());
    DecodedImage image = DecodeImage(ImageType::Png, model.image, true);
    ASSERT_NE(image.pixels, nullptr) << "the ramp is not a PNG";
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.channels, 3);
    if (!ramp.noData) ramp.noData = DefaultColourRamp().noData;
    const std::array<double, 2> range = LandRange(grid);
    const ColourRamp resolved = ResolveColourRamp(ramp, range[0], range[1]);
    std::size_t lowest = 0, highest = 0;
    int mismatches = 0;
    for (std::size_t v = 0; v < model.positions.size(); ++v) {
        const double metres = model.positions[v][1] / exaggeration;
        const std::array<double, 3> shown = Sample(image, model.texCoords[v][1]);
        const Rgb expected = RampColour(resolved, metres);
        const double off =
            std::max({std::fabs(shown[0] - expected.r), std::fabs(shown[1] - expected.g),
                      std::fabs(shown[2] - expected.b)});
        if (off > 1.5 && ++mismatches <= 5) {
            ADD_FAILURE() << "vertex " << v << " at " << metres << " m shows " << shown[0] << " "
                          << shown[1] << " " << shown[2] << ", not " << int{expected.r} << " "
                          << int{expected.g} << " " << int{expected.b};
        }
        if (metres < -0.8) continue;
        if (model.positions[v][1] < model.positions[lowest][1] ||
            model.positions[lowest][1] < -0.8f * exaggeration) {
            lowest = v;
        }
        if (model.positions[v][1] > model.positions[highest][1]) highest = v;
    }
    ExpectColour(Sample(image, model.texCoords[lowest][1]), low, "lowest");
    ExpectColour(Sample(image, model.texCoords[highest][1]), high, "highest");
    FreeDecodedPixels(image.pixels);
}

}  // namespace

TEST(HeightColours, GlbShowsTheRampAtEveryVertexAndItsEndsAtTheLowestAndHighest) {
    const TerrainGrid land = GeneratedTerrain(false);
    const TerrainGrid coast = GeneratedTerrain(true);
    const std::string folder = FreshFolder("colours");
    const ColourRamp standard = DefaultColourRamp();
    const Rgb first = standard.stops.front().colour, last = standard.stops.back().colour;
    const std::string userPath = folder + "/ramp.txt";
    PutFile(userPath, "# user ramp\n0% 0 0 255\n100%,255,0,0\nnv 10 20 30\n");
    const Result<ColourRamp> user = LoadColourRamp(userPath);
    ASSERT_TRUE(user) << user.Failure().text;
    const std::string metresPath = folder + "/metres.txt";
    PutFile(metresPath, "-50 0 0 0\n1000 210 210 210\n");
    const Result<ColourRamp> metres = LoadColourRamp(metresPath);
    ASSERT_TRUE(metres) << metres.Failure().text;
    const std::array<double, 2> landRange = LandRange(land);
    auto grey = [](double m) {
        const uint8_t g = static_cast<uint8_t>(std::lround(210.0 * (m + 50.0) / 1050.0));
        return Rgb{g, g, g};
    };

    // The tint without a texture takes the default ramp, as --colors does; so does a
    // simplified model, whose few vertices must still each show their own height's colour.
    OutputOptions tint;
    tint.outCols = land.cols;
    tint.outRows = land.rows;
    tint.writeTexCoords = true;
    tint.hypsometric = true;
    OutputOptions colours = tint;
    colours.writeTexCoords = false;
    colours.hypsometric = false;
    colours.heightColours = true;
    colours.exaggeration = 3.0;
    OutputOptions simplified = Simplified(coast, 1.0);
    simplified.heightColours = true;
    simplified.writeNormals = true;
    const struct {
        const char* name;
        const TerrainGrid* grid;
        OutputOptions options;
        const ColourRamp* ramp;  // null: the default
        Rgb low, high;
    } cases[] = {
        {"tint, land", &land, tint, nullptr, first, last},
        {"--colors, coast, factor 3", &coast, colours, nullptr, first, last},
        {"--colors, simplified coast", &coast, simplified, nullptr, first, last},
        {"user ramp in percent", &coast, colours, &user.Value(), {0, 0, 255}, {255, 0, 0}},
        // Stops in metres beyond the land's range: the ends show the colours between them;
        // without nv in the file the sea stays sea blue.
        {"user ramp in metres", &land, tint, &metres.Value(), grey(landRange[0]),
         grey(landRange[1])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOrder base;
        if (c.ramp != nullptr) base.colourRamp = *c.ramp;
        const GlbModel model =
            ReadGlb(WriteFile(*c.grid, OutputFormat::Glb, c.options, folder, nullptr, &base));
        ExpectRampColours(model, *c.grid, c.ramp != nullptr ? *c.ramp : standard,
                          c.options.exaggeration, c.low, c.high);
    }
}

TEST(HeightColours, UserTextureWinsOverTheTintAndVrmlIsUnchanged) {
    const TerrainGrid grid = GeneratedTerrain();
    const std::string folder = FreshFolder("colours-texture");
    OutputOptions options;
    options.outCols = 30;
    options.outRows = 20;
    options.writeTexCoords = true;
    options.hypsometric = true;
    options.textureName = "relief.png";
    const std::string named = WriteFile(grid, OutputFormat::Glb, options, folder);
    EXPECT_EQ(ReadGlb(named).json.find("samplers"), std::string::npos);
    EXPECT_NE(ReadGlb(named).json.find("relief.png"), std::string::npos);
    const std::string vrml = WriteFile(grid, OutputFormat::Vrml, options, folder);
    options.heightColours = true;
    EXPECT_EQ(WriteFile(grid, OutputFormat::Vrml, options, folder), vrml);
    const GlbModel coloured = ReadGlb(WriteFile(grid, OutputFormat::Glb, options, folder));
    EXPECT_NE(coloured.json.find("\"wrapS\":33071"), std::string::npos);
    EXPECT_EQ(coloured.json.find("relief.png"), std::string::npos);
}

TEST(HeightColours, RampFilesAreRefusedWithTheLineAtFault) {
    const std::string folder = FreshFolder("colours-bad");
    const struct {
        const char* text;
        const char* line;      // the line at fault, as the fault's details give it
        const char* expected;  // the start of the fault's text
    } cases[] = {
        {"0 0 0 0\n100 1 2\n", "2", "line 2: "},
        {"# heights\n\n0 0 0 0\n50 255 255 256\n", "4", "line 4: "},
        {"0 0 0 0\nhigh 1 2 3\n", "2", "line 2: "},
        {"# nothing but a comment\n", "0", "no colour line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = folder + "/bad.txt";
        PutFile(path, c.text);
        const Result<ColourRamp> ramp = LoadColourRamp(path);
        ASSERT_FALSE(ramp);
        EXPECT_EQ(ramp.Failure().kind, FaultKind::BadRamp);
        EXPECT_EQ(ramp.Failure().text.rfind(c.expected, 0), 0u) << ramp.Failure().text;
        EXPECT_EQ(ramp.Failure().details, std::vector<std::string>{c.line});
        EXPECT_EQ(ramp.Failure().path, path);
    }
    const Result<ColourRamp> missing = LoadColourRamp(folder + "/missing.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.Failure().kind, FaultKind::CannotOpen);
    // A file far larger than any ramp is refused without parsing it.
    PutFile(folder + "/huge.txt", std::string(2 << 20, '#'));
    const Result<ColourRamp> huge = LoadColourRamp(folder + "/huge.txt");
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.Failure().kind, FaultKind::TooLarge);
}
