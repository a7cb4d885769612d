// GeoTIFFs as other programs write them (made here with libtiff): every sample type, strips
// and tiles, the compressions, the placements and keys; what is taken and what is refused.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GeoTiffFile.h"
#include "GridLayout.h"
#include "HeightMetres.h"
#include "RasterJoin.h"
#include "TiffTestFiles.h"

namespace {

constexpr double kFifthSecond = 0.2 / 3600.0;  // a DEM5A cell, in degrees

// Wraps bytes as a TIFF already in memory. The size is set beside the copy because the two are
// separate fields and must agree.
TiffBytes Held(const std::string& bytes) {
    TiffBytes held;
    held.held = bytes;
    held.size = bytes.size();
    return held;
}

// The grid of one file, read as a load of it reads it.
Result<TerrainGrid> ReadGrid(const std::string& bytes) {
    // The steps run in the order a load needs: the head gives size and placement, the plan gives
    // the lattice, MakeGrid gives the grid, and only then are pixels read into it. The first
    // failure ends the chain and is returned as it stands. A single raster is its own union, so
    // its pixels go in at row 0, column 0.
    const Result<GeoTiffHead> head = ReadGeoTiffHead(Held(bytes));
    if (!head) return head.Failure();
    Result<RasterJoin> join = RasterJoin::Plan({head.Value()}, {"a.tif"});
    if (!join) return join.Failure();
    Result<TerrainGrid> grid = join->MakeGrid();
    if (!grid) return grid;
    if (Fault fault = ReadGeoTiffHeights(Held(bytes), head.Value(), grid.Value(), 0, 0, nullptr))
        return fault;
    return grid;
}

// The reason a file is refused, whether its head, the plan or its pixels are at fault. The head is
// tried first, so a bad placement is told before a bad pixel. A file that is taken gives "read",
// which matches no expected reason and so fails the comparison readably.
std::string Refusal(const std::string& bytes) {
    const Result<GeoTiffHead> head = ReadGeoTiffHead(Held(bytes));
    if (!head) return head.Failure().text;
    const Result<TerrainGrid> grid = ReadGrid(bytes);
    return grid ? std::string("read") : grid.Failure().text;
}

// 20 x 18 pixels (tiles of 16 leave a part of a tile on the right and at the bottom), a value
// at each that tells its row and column apart, in the range of the sample type.
double ValueAt(const TiffFixture& fixture, int32_t row, int32_t col) {
    // Over 18 rows and 20 columns the values stay within their types: signed bytes run from -19 to
    // 85, unsigned bytes from 0 to 189, signed 16-bit from -500 to 338 and unsigned from 0 to
    // 5119. The floats have fractions that binary cannot hold exactly, so the rounding of each
    // width is tested too.
    if (fixture.format == SAMPLEFORMAT_IEEEFP) return 812.34 + row * 1.01 - col * 0.37;
    if (fixture.bits == 8)
        return fixture.format == SAMPLEFORMAT_INT ? row * 5 - col : row * 10 + col;
    return fixture.format == SAMPLEFORMAT_INT ? -500 + row * 37 + col * 11 : row * 300 + col;
}

TEST(GeoTiffFile, ReadsEverySampleTypeLayoutAndCompression) {
    // Predictor 1 is none, 2 differences neighbouring integers and 3 is the one for floats; 2 and
    // 3 appear here only with LZW or deflate, the compressions that take them. A tileSide of 0
    // means strips. Tiles of 16 make two by two, those on the right holding 4 real columns and
    // those at the bottom 2 real rows.
    const struct {
        uint16_t bits, format, compression, predictor;
        int32_t tileSide;
    } cases[] = {
        {8, SAMPLEFORMAT_UINT, COMPRESSION_NONE, 1, 0},
        {8, SAMPLEFORMAT_INT, COMPRESSION_PACKBITS, 1, 16},
        {16, SAMPLEFORMAT_INT, COMPRESSION_LZW, 2, 0},
        {16, SAMPLEFORMAT_UINT, COMPRESSION_ADOBE_DEFLATE, 2, 16},
        {32, SAMPLEFORMAT_INT, COMPRESSION_ADOBE_DEFLATE, 1, 0},
        {32, SAMPLEFORMAT_UINT, COMPRESSION_LZW, 1, 16},
        {32, SAMPLEFORMAT_IEEEFP, COMPRESSION_NONE, 1, 16},
        {32, SAMPLEFORMAT_IEEEFP, COMPRESSION_ADOBE_DEFLATE, 3, 0},
        {64, SAMPLEFORMAT_IEEEFP, COMPRESSION_LZW, 3, 16},
        {64, SAMPLEFORMAT_IEEEFP, COMPRESSION_NONE, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, format " + std::to_string(c.format) +
                     ", compression " + std::to_string(c.compression) + ", tiles " +
                     std::to_string(c.tileSide));
        TiffFixture fixture = PlacedRaster(20, 18, 138.5, 35.3, kFifthSecond);
        fixture.bits = c.bits;
        fixture.format = c.format;
        fixture.compression = c.compression;
        fixture.predictor = c.predictor;
        fixture.tileSide = c.tileSide;
        // 18 rows make strips of 5, 5, 5 and 3.
        fixture.rowsPerStrip = 5;  // the last strip shorter
        // Filled only after bits and format are set, since ValueAt chooses its formula by them.
        for (int32_t r = 0; r < fixture.rows; ++r)
            for (int32_t i = 0; i < fixture.cols; ++i)
                fixture.values[r * fixture.cols + i] = ValueAt(fixture, r, i);
        const Result<TerrainGrid> grid = ReadGrid(TiffBytesOf(fixture));
        ASSERT_TRUE(grid.Ok()) << grid.Failure().text;
        ASSERT_EQ(grid->cols, 20);
        ASSERT_EQ(grid->rows, 18);
        // Bounds are in seconds of arc: 138.5 x 3600 = 498600 and 35.3 x 3600 = 127080. Twenty
        // cells of 0.2 add 4 to the east, and eighteen take 3.6 from the north. They are compared
        // without tolerance.
        EXPECT_EQ(grid->bounds.west, 498600.0);
        EXPECT_EQ(grid->bounds.north, 127080.0);
        EXPECT_EQ(grid->bounds.east, 498604.0);
        EXPECT_EQ(grid->bounds.south, 127076.4);
        for (int32_t r = 0; r < fixture.rows; ++r) {
            for (int32_t i = 0; i < fixture.cols; ++i) {
                const double value = ValueAt(fixture, r, i);
                // A 32-bit file holds the value rounded to float, so the expected height starts
                // from that same float. Integers and 64-bit floats reach a double unchanged and go
                // by HeightOfMetres.
                const float expected = c.bits == 32 && c.format == SAMPLEFORMAT_IEEEFP
                                           ? HeightOfFloatMetres(static_cast<float>(value))
                                           : HeightOfMetres(value);
                ASSERT_EQ(grid->Height(r, i), expected) << "row " << r << ", column " << i;
            }
        }
    }
}

// The no-data value and not-a-number pixels leave their points without height; a pixel that
// differs from the no-data value only beyond a float's precision is a height.
TEST(GeoTiffFile, NoDataPixelsHaveNoHeight) {
    // -9998.99 is about ten float steps from -9999 (a step there is 1/1024), so it stays a value
    // of its own. The last pixel, 0, is sea level and must not be taken for a missing height.
    TiffFixture floats = PlacedRaster(3, 2, 138.5, 35.3, kFifthSecond);
    floats.noData = "-9999";
    floats.values = {-9999, 1.5, std::numeric_limits<double>::quiet_NaN(), 2.25, -9998.99, 0};
    const Result<TerrainGrid> a = ReadGrid(TiffBytesOf(floats));
    ASSERT_TRUE(a.Ok()) << a.Failure().text;
    // 1.5 and 2.25 are exact in a float, so converting them from a double must give the same
    // height.
    const float expected[] = {kNoHeightKm,
                              HeightOfMetres(1.5),
                              kNoHeightKm,
                              HeightOfMetres(2.25),
                              HeightOfFloatMetres(-9998.99f),
                              0.0f};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(a->heights[k], expected[k]) << k;

    TiffFixture shorts = PlacedRaster(3, 1, 138.5, 35.3, kFifthSecond);
    shorts.bits = 16;
    shorts.format = SAMPLEFORMAT_INT;
    shorts.noData = "-32768";
    // The no-data value is the lowest a signed 16-bit sample can hold; its neighbour -32767 must
    // still be read as a height.
    shorts.values = {-32768, -32767, 12};
    const Result<TerrainGrid> b = ReadGrid(TiffBytesOf(shorts));
    ASSERT_TRUE(b.Ok()) << b.Failure().text;
    EXPECT_EQ(b->heights[0], kNoHeightKm);
    EXPECT_EQ(b->heights[1], HeightOfMetres(-32767));
    EXPECT_EQ(b->heights[2], HeightOfMetres(12));
}

// Pixel is point: the placement names the first pixel's centre, so its cell begins half a
// pixel west and north. A transformation without rotation places as a tie point and scale do.
TEST(GeoTiffFile, PlacementsOfEveryForm) {
    // Half a cell is 0.1 second. The tie point is moved that far east and south, so that taking it
    // as the centre of the first pixel brings the corner back to 138.5, 35.3.
    const double half = kFifthSecond / 2;
    TiffFixture point = PlacedRaster(4, 3, 138.5 + half, 35.3 - half, kFifthSecond);
    point.keys = TiffFixture::GeographicKeys(6668, 2);
    TiffFixture matrix = PlacedRaster(4, 3, 0, 0, 0);
    // Scale and tie point are removed so that the matrix alone places the raster. Its rows give
    // longitude = 138.5 + column x cell and latitude = 35.3 - row x cell.
    matrix.scale.clear();
    matrix.tiepoint.clear();
    matrix.transformation = {
        kFifthSecond, 0, 0, 138.5, 0, -kFifthSecond, 0, 35.3, 0, 0, 0, 0, 0, 0, 0, 1};
    matrix.keys = TiffFixture::GeographicKeys(4612);
    for (const TiffFixture& fixture : {point, matrix}) {
        // The head alone is enough here, as the bounds follow from placement and size: four
        // columns of 0.2 seconds make 0.8, three rows make 0.6.
        const Result<GeoTiffHead> head = ReadGeoTiffHead(Held(TiffBytesOf(fixture)));
        ASSERT_TRUE(head.Ok()) << head.Failure().text;
        EXPECT_EQ(head->bounds.west, 498600.0);
        EXPECT_EQ(head->bounds.north, 127080.0);
        EXPECT_EQ(head->bounds.east, 498600.8);
        EXPECT_EQ(head->bounds.south, 127079.4);
    }
}

TEST(GeoTiffFile, RefusesWhatIsNotAGeographicElevationRaster) {
    const std::string onlyGeographic =
        "; only rasters in geographic degrees (EPSG:4326, 4612 or 6668) are read";
    const struct {
        const char* name;
        void (*change)(TiffFixture&);
        std::string reason;
    } cases[] = {
        {"plane rectangular", [](TiffFixture& s) { s.keys = TiffFixture::ProjectedKeys(6677); },
         "a projected system (EPSG:6677, JGD2011 / Japan Plane Rectangular CS IX)" +
             onlyGeographic},
        {"UTM", [](TiffFixture& s) { s.keys = TiffFixture::ProjectedKeys(32654); },
         "a projected system (EPSG:32654, WGS 84 / UTM zone 54N)" + onlyGeographic},
        {"JGD2000 UTM", [](TiffFixture& s) { s.keys = TiffFixture::ProjectedKeys(3099); },
         "a projected system (EPSG:3099, JGD2000 / UTM zone 53N)" + onlyGeographic},
        {"cited",
         [](TiffFixture& s) {
             // The second argument, 9, is the length of the name before its closing bar.
             s.keys = TiffFixture::ProjectedKeys(2100, 9);
             s.asciiParams = "GGRS87 TM|";
         },
         "a projected system (EPSG:2100, GGRS87 TM)" + onlyGeographic},
        {"user-defined projection",
         [](TiffFixture& s) {
             // 32767 is GeoTIFF's code for a user-defined system, so the reason carries the cited
             // name and no EPSG number. The 14 counts the control character, which the reason must
             // show escaped as six printable characters.
             s.keys = TiffFixture::ProjectedKeys(32767, 14);
             s.asciiParams = "Lambert Japan\x01|";
         },
         "a projected system (Lambert Japan\\u0001)" + onlyGeographic},
        {"Tokyo datum", [](TiffFixture& s) { s.keys = TiffFixture::GeographicKeys(4301); },
         "a geographic system other than WGS 84, JGD2000 or JGD2011 (EPSG:4301, Tokyo)" +
             onlyGeographic},
        {"no keys", [](TiffFixture& s) { s.keys.clear(); },
         "no coordinate system (the geographic keys are missing)"},
        {"no placement", [](TiffFixture& s) { s.tiepoint.clear(); },
         "no placement (a tie point and a pixel scale)"},
        {"warped",
         [](TiffFixture& s) {
             // A tie point is six numbers, three for the pixel and three for the place, so this
             // adds a second one.
             s.tiepoint.insert(s.tiepoint.end(), {3, 2, 0, 139, 35, 0});
         },
         "several tie points (a raster to be warped)"},
        {"rotated",
         [](TiffFixture& s) {
             // Only the matrix is left to place the raster; its second element, 0.0005, makes
             // longitude depend on the row, which is a rotation.
             s.scale.clear();
             s.tiepoint.clear();
             s.transformation = {0.001, 0.0005, 0, 138.5, 0, -0.001, 0, 35.3,
                                 0,     0,      0, 0,     0, 0,      0, 1};
         },
         "a rotated raster"},
        {"south up", [](TiffFixture& s) { s.scale[1] = -s.scale[1]; },
         "a pixel size that is not positive (a raster south up or mirrored)"},
        {"off the earth", [](TiffFixture& s) { s.tiepoint[4] = 95; },
         "bounds beyond the earth's degrees (not a geographic raster)"},
        {"colours",
         [](TiffFixture& s) {
             // Three samples to a pixel need three times the values.
             s.samples = 3;
             s.values.resize(s.values.size() * 3);
         },
         "3 bands; an elevation raster has one (heights, not colours)"},
        {"half floats", [](TiffFixture& s) { s.bits = 16; },
         "samples of 16 bits in a form other than 8, 16 or 32-bit integers and 32 or 64-bit "
         "floats"},
        {"far height", [](TiffFixture& s) { s.values[5] = 1e6; },
         "pixel (row 1, column 1) holds 1e+06, beyond 100 km of sea level (a no-data value "
         "not declared?)"},
        {"infinite height",
         [](TiffFixture& s) { s.values[2] = -std::numeric_limits<double>::infinity(); },
         "pixel (row 0, column 2) holds -inf, beyond 100 km of sea level (a no-data value not "
         "declared?)"},
    };
    // Each case changes a fresh raster that is otherwise good, so the reason can only come from
    // its change. With four columns, values[5] is row 1, column 1, and values[2] is row 0, column
    // 2, as the reasons say.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiffFixture fixture = PlacedRaster(4, 3, 138.5, 35.3, kFifthSecond);
        c.change(fixture);
        EXPECT_EQ(Refusal(TiffBytesOf(fixture)), c.reason);
    }
    // Made from a C string, the text ends at its null, so just the three bytes "II*" arrive, fewer
    // than the eight of a TIFF header.
    EXPECT_EQ(Refusal("II*\0 not really"), "not a TIFF that can be read (Cannot read TIFF header)");
}

// The entries are 32-bit words, so a float travels in them as its bits, copied to keep every one.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The program's own exact heights replace their pixels' heights one float step away; an
// entry beyond the raster or far from its pixel (a height other readers would not see) is
// refused.
TEST(GeoTiffFile, ExactHeightsOnlyMakeTheirPixelsExact) {
    TiffFixture fixture = PlacedRaster(3, 2, 138.5, 35.3, kFifthSecond);
    fixture.values = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
    const float pixel = 5.5f;
    const float read = HeightOfFloatMetres(pixel);
    // The height is about 0.0055 km, so stepping towards 1 gives the next float above it.
    const float above = std::nextafter(read, 1.0f);
    // An entry is four words: two for the pixel's place, then the bits of its stored value in
    // metres and of its exact height in kilometres.
    fixture.exactHeights = {1, 1, Bits(pixel), Bits(above)};
    const Result<TerrainGrid> grid = ReadGrid(TiffBytesOf(fixture));
    ASSERT_TRUE(grid.Ok()) << grid.Failure().text;
    EXPECT_EQ(grid->Height(1, 1), above);
    // A pixel without an entry keeps the height converted from its own value.
    EXPECT_EQ(grid->Height(1, 0), HeightOfMetres(4.5));
    // In the first case 3 is beyond both the 3 columns and the 2 rows, counted from 0. In the
    // second the height is 0.001 km, a whole metre, from its pixel's. The third has three words
    // where an entry needs four.
    const struct {
        std::vector<uint32_t> entries;
        std::string reason;
    } cases[] = {
        {{1, 3, Bits(pixel), Bits(above)}, "exact heights for pixels it does not have"},
        {{1, 1, Bits(pixel), Bits(above + 0.001f)},
         "exact heights that are not those of their pixels"},
        {{1, 1, Bits(pixel)}, "exact heights that are not whole entries"},
    };
    for (const auto& c : cases) {
        fixture.exactHeights = c.entries;
        EXPECT_EQ(Refusal(TiffBytesOf(fixture)), c.reason);
    }
}

// Files of one pixel size join at their places; a grid cell none covers has no height;
// where two overlap, the first with a height there gives it.
TEST(RasterJoin, PlacesEachRasterOnTheUnionsLattice) {
    TiffFixture west = PlacedRaster(3, 3, 138.5, 35.3, kFifthSecond);
    west.noData = "-9999";
    west.values = {1, 2, 3, 4, 5, -9999, 7, 8, 9};
    // Two cells east and one south of the west raster, so they share column 2 of rows 1 and 2, and
    // their union is 4 by 4.
    TiffFixture east =
        PlacedRaster(2, 3, 138.5 + 2 * kFifthSecond, 35.3 - kFifthSecond, kFifthSecond);
    east.values = {40, 50, 60, 70, 80, 90};
    const std::string a = TiffBytesOf(west), b = TiffBytesOf(east);
    const Result<GeoTiffHead> ha = ReadGeoTiffHead(Held(a)), hb = ReadGeoTiffHead(Held(b));
    ASSERT_TRUE(ha.Ok() && hb.Ok());
    Result<RasterJoin> join = RasterJoin::Plan({ha.Value(), hb.Value()}, {"a.tif", "b.tif"});
    ASSERT_TRUE(join.Ok()) << join.Failure().text;
    Result<TerrainGrid> grid = join->MakeGrid();
    ASSERT_TRUE(grid.Ok());
    ASSERT_EQ(grid->cols, 4);
    ASSERT_EQ(grid->rows, 4);
    // Both rasters are read into the same grid, the west one first. The later read must fill only
    // points still without height, or the 60 of the east raster would replace the 9 at row 2,
    // column 2.
    for (std::size_t k = 0; k < 2; ++k) {
        const RasterPlace place = join->Place(k);
        ASSERT_FALSE(ReadGeoTiffHeights(Held(k == 0 ? a : b), k == 0 ? ha.Value() : hb.Value(),
                                        grid.Value(), place.firstRow, place.firstCol, nullptr));
    }
    // Row 1: the west raster's no-data pixel takes the east raster's height there; row 2: the
    // west raster's height wins over the east one's.
    const double n = -1;
    // Row by row from the north; -1 marks a point without height, as no pixel here holds that
    // value.
    const double metres[16] = {1, 2, 3, n, 4, 5, 40, 50, 7, 8, 9, 70, n, n, 80, 90};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(grid->heights[k], metres[k] == n ? kNoHeightKm : HeightOfMetres(metres[k])) << k;
    EXPECT_EQ(grid->bounds.east, 498600.8);
    EXPECT_EQ(grid->bounds.south, 127079.2);

    // Cells of 0.4 seconds against 0.2: the plan refuses them before any grid is made, and names
    // both files.
    TiffFixture coarse = PlacedRaster(2, 2, 138.6, 35.3, 2 * kFifthSecond);
    const Result<GeoTiffHead> hc = ReadGeoTiffHead(Held(TiffBytesOf(coarse)));
    const Result<RasterJoin> mixed = RasterJoin::Plan({ha.Value(), hc.Value()}, {"a.tif", "c.tif"});
    ASSERT_FALSE(mixed.Ok());
    EXPECT_EQ(mixed.Failure().kind, FaultKind::MixedResolutions);
    EXPECT_EQ(mixed.Failure().details, (std::vector<std::string>{"a.tif", "c.tif"}));

    // 138.6 lies 1800 whole cells east of 138.5, so the added half cell is all that takes this
    // raster off the lattice. The fault's path is the second file, measured against the first.
    TiffFixture shifted = PlacedRaster(2, 2, 138.6 + kFifthSecond / 2, 35.3, kFifthSecond);
    const Result<GeoTiffHead> hs = ReadGeoTiffHead(Held(TiffBytesOf(shifted)));
    const Result<RasterJoin> off = RasterJoin::Plan({ha.Value(), hs.Value()}, {"a.tif", "s.tif"});
    ASSERT_FALSE(off.Ok());
    EXPECT_EQ(off.Failure().text,
              "its pixels are not on the lattice of a.tif's (offset by a part of a pixel), so "
              "they cannot be joined");
    EXPECT_EQ(off.Failure().path, "s.tif");

    // One degree is 18000 cells of 0.2 seconds. The union is 18000 + 2 columns by 18000 + 3 rows,
    // or 324090006 points, for the 9 + 4 pixels the files hold.
    TiffFixture far = PlacedRaster(2, 2, 139.5, 36.3, kFifthSecond);
    const Result<GeoTiffHead> hf = ReadGeoTiffHead(Held(TiffBytesOf(far)));
    const Result<RasterJoin> spread =
        RasterJoin::Plan({ha.Value(), hf.Value()}, {"a.tif", "f.tif"});
    ASSERT_FALSE(spread.Ok());
    EXPECT_EQ(spread.Failure().kind, FaultKind::TooLarge);
    EXPECT_EQ(spread.Failure().text,
              "rasters too far apart: their joined grid would hold 324090006 points for their 13 "
              "(f.tif and a.tif); convert them apart");
}

}  // namespace
