// GeoTIFFs between the converter and GDAL, the library QGIS and BlenderGIS read them with:
// what the converter writes, GDAL reads as placed heights (size, transform, JGD2011, no data,
// every value); what GDAL writes from a raw float file in WGS 84, the converter loads at its
// place with its heights, and a projected one it refuses, naming the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Conversion.h"
#include "ConvertCommand.h"
#include "HeightMetres.h"
#include "TileTestFiles.h"

namespace {

// Runs a command line through the shell and returns stdout and stderr mixed in one string, in the
// order they reached the pipe. Without a status pointer an exit other than 0 is recorded as a test
// failure, but the test goes on and the text is still returned. A caller that passes a pointer
// takes over that judgement.
std::string Shell(const std::string& command, int* status = nullptr) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
        // The pipe has been read to its end by now, so the child could not block on a full pipe.
        // pclose gives the wait status, not the bare exit code: an exit of 1 arrives as 256. Only
        // a comparison with 0 is meaningful without the wait macros.
        const int code = ::pclose(pipe);
        if (status != nullptr)
            *status = code;
        else
            EXPECT_EQ(code, 0) << command << "\n" << text.substr(0, 2000);
    }
    return text;
}

// What gdal_raster.py prints: its facts by name, and the values.
struct GdalRead {
    // Scans the text from the top for the first line whose first word is exactly name, and returns
    // the other words of that line. An absent fact and one without words both give an empty
    // vector, so a comparison with the expected words fails instead of reading past the end.
    std::vector<std::string> fact(const std::string& name) const {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string first;
            words >> first;
            if (first != name) continue;
            std::vector<std::string> rest;
            for (std::string w; words >> w;) rest.push_back(w);
            return rest;
        }
        return {};
    }
    // Returns the numbers after the marker line in file order, or nothing when there is no marker;
    // callers therefore check the size before they index.
    std::vector<double> values() const {
        std::vector<double> all;
        // The marker must be a line of its own with a line above it. It is eight characters long
        // with its two line ends, hence the + 8 that lands on the first number.
        const std::size_t at = text.find("\nvalues\n");
        if (at == std::string::npos) return all;
        std::istringstream numbers(text.substr(at + 8));
        // Words go through strtod because extracting a double from the stream would stop at the
        // first "nan" or "inf", and the values after it would be lost.
        for (std::string w; numbers >> w;) all.push_back(std::strtod(w.c_str(), nullptr));
        return all;
    }
    std::string text;
};

// The path stands in single quotes so that blanks survive the shell; it must hold no single quote
// itself. A script that ends with an error fails the test inside Shell, and its message is then
// what the text holds.
GdalRead ReadWithGdal(const std::string& path) {
    return {
        Shell(std::string(TARNQUIL_GDAL_PYTHON) + " " + TARNQUIL_GDAL_SCRIPT + " '" + path + "'")};
}

// Made once per process, on the first call, and shared by the tests here. The process id keeps two
// test processes running at the same time from overwriting each other's files.
std::string Folder() {
    static const std::string folder = [] {
        const std::string f = ::testing::TempDir() + "geotiff-gdal-" + std::to_string(::getpid());
        Shell("mkdir -p '" + f + "'");
        return f;
    }();
    return folder;
}

// Each input goes two ways: through the command into a GeoTIFF that GDAL reads, and through
// LoadTerrain and CropGrid straight into a grid. The two must agree point for point, so the
// expected values never pass through the written file.
TEST(GeoTiffGdal, GdalReadsTheWrittenGridAsPlacedHeights) {
    const struct {
        const char* input;
        std::vector<std::string> options;
    } cases[] = {
        {"FG-GML-5238-74-00-DEM5A-river.zip", {}},                       // strips, filled gaps
        {"FG-GML-3926-76-DEM10B-20161001.zip", {}},                      // tiles, sea
        {"FG-GML-3926-76-DEM10B-20161001.zip", {"--mesh", "39267645"}},  // an area
    };
    // Summed over the cases, since one input alone may hold only land; the checks at the end prove
    // that both no-data and real heights were compared.
    std::size_t seaPoints = 0, allPoints = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string input = std::string(TARNQUIL_GSI_DATA) + "/" + c.input;
        const std::string tif = Folder() + "/out.tif";
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-o", tif, input});
        std::ostringstream out, err;
        ASSERT_EQ(RunConvertCommand(arguments, out, err), 0) << err.str();

        const Result<TerrainGrid> whole = LoadTerrain({input});
        ASSERT_TRUE(whole.Ok());
        GridArea area = WholeGrid(whole.Value());
        // The second word of the options is the mesh code, so the grid is cut to the same area the
        // command was given.
        if (!c.options.empty()) area = AreaOfMeshCode(whole.Value(), c.options[1]).Value();
        const Result<TerrainGrid> grid = CropGrid(whole.Value(), area);
        ASSERT_TRUE(grid.Ok());

        const GdalRead gdal = ReadWithGdal(tif);
        EXPECT_EQ(gdal.fact("size"), (std::vector<std::string>{std::to_string(grid->cols),
                                                               std::to_string(grid->rows)}));
        EXPECT_EQ(gdal.fact("epsg"), std::vector<std::string>{"6668"});
        EXPECT_EQ(gdal.fact("nodata"), std::vector<std::string>{"-9999.0"});
        // With "Area" the transform's origin is the outer corner of the north-west pixel. That is
        // why it is compared with the bounds below without a shift of half a pixel.
        EXPECT_EQ(gdal.fact("area-or-point"), std::vector<std::string>{"Area"});
        EXPECT_EQ(gdal.fact("type"), std::vector<std::string>{"Float32"});
        EXPECT_EQ(gdal.fact("bands"), std::vector<std::string>{"1"});
        const std::vector<std::string> t = gdal.fact("geotransform");
        ASSERT_EQ(t.size(), 6u) << gdal.text.substr(0, 500);
        // Bounds are in seconds of arc, the transform in degrees, hence the 3600. GDAL's order is
        // west edge, pixel width, rotation, north edge, rotation, pixel height; the height is
        // negative because rows run southwards. The pixel sizes get the tighter tolerance since
        // their error is multiplied by the column or row number.
        const GeoBounds& b = grid->bounds;
        EXPECT_NEAR(std::stod(t[0]), b.west / 3600, 1e-12);
        EXPECT_NEAR(std::stod(t[1]), (b.east - b.west) / 3600 / grid->cols, 1e-15);
        EXPECT_EQ(std::stod(t[2]), 0.0);
        EXPECT_NEAR(std::stod(t[3]), b.north / 3600, 1e-12);
        EXPECT_EQ(std::stod(t[4]), 0.0);
        EXPECT_NEAR(std::stod(t[5]), -(b.north - b.south) / 3600 / grid->rows, 1e-15);
        const std::vector<double> values = gdal.values();
        ASSERT_EQ(values.size(), grid->PointCount());
        // Mismatches are counted, not reported one by one, so a shifted grid gives one failure
        // instead of one for every point.
        std::size_t wrong = 0, sea = 0;
        for (std::size_t k = 0; k < values.size(); ++k) {
            const float h = grid->heights[k];
            // Points without a height carry a marker value in the grid and must come out as the
            // file's no-data value. The comparison is made in float, the type the file stores.
            const float expected = h == kNoHeightKm ? -9999.0f : FloatMetresOfHeight(h);
            wrong += static_cast<float>(values[k]) != expected;
            sea += h == kNoHeightKm;
        }
        EXPECT_EQ(wrong, 0u);
        seaPoints += sea;
        allPoints += values.size();
    }
    // Sea and land among them.
    EXPECT_GT(seaPoints, 0u);
    EXPECT_LT(seaPoints, allPoints);
}

// A raw float file of 20 x 15 heights made into GeoTIFFs by gdal_translate, in WGS 84 on
// 0.2" pixels from 35.3 N 138.5 E, as strips, DEFLATE tiles, 16-bit integers and pixel is point.
TEST(GeoTiffGdal, GdalsGeoTiffsLoadAtTheirPlaceWithTheirHeights) {
    constexpr int kCols = 20, kRows = 15;
    std::vector<float> heights(kCols * kRows);
    // Row 3, columns 5 to 8, is a gap of no-data. Elsewhere the height differs from its
    // neighbours: row 2, column 5 gives 1200 + 14 - 15 + 0.25 = 1199.25. Quarters are exact in a
    // float, so the values can be compared for equality later.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            heights[r * kCols + c] =
                (r == 3 && c > 4 && c < 9)
                    ? -9999.0f
                    : static_cast<float>(1200 + 7 * r - 3 * c) + 0.25f * (c % 4);
    const std::string raw = Folder() + "/raw.bin";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(heights.data()),
               static_cast<std::streamsize>(heights.size() * sizeof(float)));
    // GDAL finds this header by the name it shares with raw.bin; data type 4 is a 32-bit float and
    // byte order 0 is little-endian, as the heights lie in memory on such a machine. Both streams
    // are temporaries, so the files are closed before gdal_translate opens them.
    std::ofstream(Folder() + "/raw.hdr")
        << "ENVI\nsamples = " << kCols << "\nlines = " << kRows
        << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 4\n"
           "interleave = bsq\nbyte order = 0\n";
    const double west = 138.5, north = 35.3, size = 0.2 / 3600;
    char bounds[200];
    // Seventeen digits carry a double through text unchanged. The corners are given as upper left,
    // then lower right.
    std::snprintf(bounds, sizeof bounds, "-a_ullr %.17g %.17g %.17g %.17g", west, north,
                  west + kCols * size, north - kRows * size);
    const struct {
        const char* name;
        std::string options;
        bool integers;
    } cases[] = {
        {"strips", "", false},
        {"tiles",
         "-co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 -co COMPRESS=DEFLATE "
         "-co PREDICTOR=3",
         false},
        {"integers", "-ot Int16 -co COMPRESS=LZW -co PREDICTOR=2", true},
        {"pixel is point", "-mo AREA_OR_POINT=Point", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tif = Folder() + "/gdal.tif";
        // Without this, a translation that failed would leave the raster of the case before, and
        // that one would be loaded and checked.
        std::remove(tif.c_str());
        Shell("gdal_translate -q -a_srs EPSG:4326 -a_nodata -9999 " + std::string(bounds) + " " +
              c.options + " '" + raw + "' '" + tif + "'");
        const Result<TerrainGrid> grid = LoadTerrain({tif});
        ASSERT_TRUE(grid.Ok()) << grid.Failure().text;
        ASSERT_EQ(grid->cols, kCols);
        ASSERT_EQ(grid->rows, kRows);
        // Exact, although the file holds degrees: 138.5 x 3600 = 498600, and 20 columns of 0.2"
        // end 4" further east, 15 rows 3" further south. The same bounds are expected of each
        // case, pixel is point included.
        EXPECT_EQ(grid->bounds.west, 498600.0);
        EXPECT_EQ(grid->bounds.north, 127080.0);
        EXPECT_EQ(grid->bounds.east, 498604.0);
        EXPECT_EQ(grid->bounds.south, 127077.0);
        for (int k = 0; k < kCols * kRows; ++k) {
            const float v = heights[k];
            // Int16 storage drops the quarters, so the expected height is rounded first: 1199.25
            // becomes 1199, and a half such as 1194.5 becomes 1195.
            const float expected = v == -9999.0f ? kNoHeightKm
                                   : c.integers
                                       ? HeightOfMetres(static_cast<double>(std::lround(v)))
                                       : HeightOfFloatMetres(v);
            ASSERT_EQ(grid->heights[k], expected) << k;
        }
    }
    // Projected, it is refused in the system's own name.
    for (const auto& [srs, name] : std::vector<std::pair<std::string, std::string>>{
             {"EPSG:6677", "EPSG:6677, JGD2011 / Japan Plane Rectangular CS IX"},
             {"EPSG:32654", "EPSG:32654, WGS 84 / UTM zone 54N"}}) {
        const std::string tif = Folder() + "/projected.tif";
        std::remove(tif.c_str());
        // In metres here: 100 by 75 over 20 x 15 pixels, so square pixels of 5 m.
        Shell("gdal_translate -q -a_srs " + srs + " -a_ullr 0 1500 100 1425 '" + raw + "' '" + tif +
              "'");
        const Result<TerrainGrid> grid = LoadTerrain({tif});
        ASSERT_FALSE(grid.Ok());
        EXPECT_EQ(grid.Failure().text,
                  "a projected system (" + name +
                      "); only rasters in geographic degrees (EPSG:4326, 4612 or 6668) are read");
        EXPECT_EQ(grid.Failure().path, tif);
    }
}

// Elevation tiles, resampled from their Web Mercator pixels, written as a GeoTIFF: GDAL reads
// every pixel within 5 cm of the surface the tiles were made from, at the place its own
// geotransform gives the pixel's centre. Nothing of the converter's own placing is trusted.
double TileSurface(double latitude, double longitude) {
    // A plane tilted differently along each axis with a 15 m wave along the longitude; at 35.36,
    // 138.73 it is 615 m. The wave's steepest slope, about 7900 m per degree, stays below the
    // plane's 18200, so a shift of half a zoom 15 pixel (0.00002 degrees) eastwards still changes
    // the height by some 0.2 m, well over the 5 cm allowed.
    return 600.0 + 33300.0 * (latitude - 35.36) - 18200.0 * (longitude - 138.73) +
           15.0 * std::cos(2.0 * 3.14159265358979323846 * (longitude - 138.73) / 0.012);
}

// Two tiles side by side in zoom/x/y.png folders make 2 x 256 = 512 columns.
TEST(GeoTiffGdal, TilesWrittenAsAGeoTiffHoldTheirHeightsAtTheirPlaces) {
    const TileKey first = TileAt(15, 35.36, 138.73);
    const std::string tiles = Folder() + "/dem_png";
    for (int64_t x = 0; x < 2; ++x) {
        const TileKey key{15, first.x + x, first.y};
        const std::string folder = tiles + "/15/" + std::to_string(key.x);
        Shell("mkdir -p '" + folder + "'");
        std::ofstream(folder + "/" + std::to_string(key.y) + ".png", std::ios::binary)
            << PngTile(TileMetres(key, TileSurface));
    }
    const std::string tif = Folder() + "/tiles.tif";
    std::ostringstream out, err;
    ASSERT_EQ(RunConvertCommand({"-o", tif, tiles}, out, err), 0) << err.str();
    const GdalRead gdal = ReadWithGdal(tif);
    EXPECT_EQ(gdal.fact("epsg"), std::vector<std::string>{"6668"});
    const std::vector<std::string> size = gdal.fact("size");
    const std::vector<std::string> t = gdal.fact("geotransform");
    ASSERT_EQ(size.size(), 2u);
    ASSERT_EQ(t.size(), 6u);
    const int cols = std::stoi(size[0]), rows = std::stoi(size[1]);
    EXPECT_EQ(cols, 512);
    // Mercator rows are not evenly spaced in latitude while the written ones are, so the count may
    // differ by one.
    EXPECT_NEAR(rows, 256, 1);
    const std::vector<double> values = gdal.values();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(cols) * rows);
    double worst = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Half a pixel is added to reach the centre from the corner; t[5] is negative, so the
            // latitude falls as r grows. A pixel left at -9999 would also show up in worst.
            const double longitude = std::stod(t[0]) + (c + 0.5) * std::stod(t[1]);
            const double latitude = std::stod(t[3]) + (r + 0.5) * std::stod(t[5]);
            worst = std::max(worst, std::fabs(values[static_cast<std::size_t>(r) * cols + c] -
                                              TileSurface(latitude, longitude)));
        }
    }
    EXPECT_LT(worst, 0.05);
}

}  // namespace
