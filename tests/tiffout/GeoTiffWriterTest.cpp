// The GeoTIFF encoder: the tags and keys a GIS program reads, its layouts (strips, tiles,
// BigTIFF), its pixels as libtiff decodes them, and the grid the reader makes of the file: the
// very grid it was written from.
#include "GeoTiffWriter.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GeoKeys.h"
#include "GeoTiffFile.h"
#include "GridLayout.h"
#include "HeightMetres.h"
#include "NewFile.h"
#include "Progress.h"
#include "RasterJoin.h"

namespace {

// A grid of cols x rows points on DEM5A cells from 35.3 N 138.5 E, heights in centimetres
// that tell every point apart, the sea along a diagonal band and in the first point.
TerrainGrid TestGrid(int32_t cols, int32_t rows) {
    TerrainGrid grid = MakeGrid(cols, rows);
    const double south = 127080.0 - rows * 0.2, east = 498600.0 + cols * 0.2;
    SetGridSpacing(grid, south, 498600.0, 127080.0, east);
    grid.usable = true;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const bool sea = (r == 0 && c == 0) || (c - r) % 97 == 5;
            grid.Row(r)[c] =
                sea ? kNoHeightKm : HeightOfMetres((r * 7919 + c * 104729) % 400000 / 100.0 - 50);
        }
    }
    return grid;
}

std::string Encoded(const TerrainGrid& grid, uint64_t bigTiffAbove = kBigTiffBytes) {
    std::string bytes;
    OutputBuffer out(bytes);
    EXPECT_FALSE(WriteGeoTiff(out, grid, bigTiffAbove));
    EXPECT_TRUE(out.Flush());
    return bytes;
}

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// bytes opened by libtiff from a file of their own (removed when the test ends).
class Opened {
  public:
    explicit Opened(const std::string& bytes) {
        static int serial = 0;
        path_ = ::testing::TempDir() + "geotiff-writer-" + std::to_string(::getpid()) + "-" +
                std::to_string(++serial) + ".tif";
        std::ofstream(path_, std::ios::binary) << bytes;
        TIFFSetWarningHandler(nullptr);  // the placement's tags, unknown to libtiff
        tiff_.reset(TIFFOpen(path_.c_str(), "r"));
    }
    ~Opened() {
        tiff_.reset();
        std::remove(path_.c_str());
    }
    TIFF* get() const { return tiff_.get(); }

  private:
    std::string path_;
    std::unique_ptr<TIFF, TiffClose> tiff_;
};

template <typename T>
std::vector<T> Values(TIFF* tiff, uint32_t tag) {
    uint32_t count = 0;
    T* data = nullptr;
    if (!TIFFGetField(tiff, tag, &count, &data)) return {};
    return std::vector<T>(data, data + count);
}

// The pixel at (row, col) as libtiff decodes it.
float Pixel(TIFF* tiff, uint32_t row, uint32_t col) {
    std::vector<float> block(TIFFIsTiled(tiff) ? TIFFTileSize(tiff) / 4 : TIFFStripSize(tiff) / 4);
    uint32_t width = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &width);
        TIFFReadTile(tiff, block.data(), col, row, 0, 0);
        return block[(row % width) * width + col % width];
    }
    uint32_t rowsPerStrip = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    TIFFReadEncodedStrip(tiff, row / rowsPerStrip, block.data(), -1);
    return block[(row % rowsPerStrip) * width + col];
}

TEST(GeoTiffWriter, WritesTheGridAsAPlacedFloatRaster) {
    const struct {
        int32_t cols, rows;
        uint64_t bigTiffAbove;
        bool tiled, big;
    } cases[] = {
        {5, 3, kBigTiffBytes, false, false},
        {1024, 70, kBigTiffBytes, false, false},  // strips up to the tiling side
        {1100, 20, kBigTiffBytes, true, false},   // a part of a tile right and below
        {300, 1030, kBigTiffBytes, true, false},
        {300, 40, 300 * 40 * 4 - 1, false, true},  // just beyond the pixels' bound
        {1100, 20, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
        const TerrainGrid grid = TestGrid(c.cols, c.rows);
        const std::string bytes = Encoded(grid, c.bigTiffAbove);
        EXPECT_EQ(GeoTiffBytes(grid, c.bigTiffAbove), bytes.size());
        EXPECT_EQ(bytes.substr(0, 4), std::string(c.big ? "II+\0" : "II*\0", 4));
        const Opened opened(bytes);
        TIFF* tiff = opened.get();
        ASSERT_NE(tiff, nullptr);
        uint32_t width = 0, height = 0;
        uint16_t bits = 0, format = 0, compression = 0, predictor = 0, samples = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &format);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        EXPECT_EQ(width, static_cast<uint32_t>(c.cols));
        EXPECT_EQ(height, static_cast<uint32_t>(c.rows));
        EXPECT_EQ(bits, 32);
        EXPECT_EQ(format, SAMPLEFORMAT_IEEEFP);
        EXPECT_EQ(samples, 1);
        EXPECT_EQ(compression, COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(predictor, PREDICTOR_FLOATINGPOINT);
        EXPECT_EQ(TIFFIsTiled(tiff) != 0, c.tiled);
        EXPECT_EQ(TIFFIsBigTIFF(tiff) != 0, c.big);
        if (c.tiled) {
            uint32_t side = 0;
            TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &side);
            EXPECT_EQ(side, 256u);
        }
        EXPECT_EQ(Values<uint16_t>(tiff, kTagGeoKeyDirectory),
                  (std::vector<uint16_t>{1, 1, 0,    4, 1024, 0,    1,    2, 1025, 0,
                                         1, 1, 2048, 0, 1,    6668, 2054, 0, 1,    9102}));
        const std::vector<double> scale = Values<double>(tiff, kTagModelPixelScale);
        ASSERT_EQ(scale.size(), 3u);
        EXPECT_NEAR(scale[0], 0.2 / 3600, 1e-14);
        EXPECT_NEAR(scale[1], 0.2 / 3600, 1e-14);
        EXPECT_EQ(scale[2], 0.0);
        EXPECT_EQ(Values<double>(tiff, kTagModelTiepoint),
                  (std::vector<double>{0, 0, 0, 498600.0 / 3600, 127080.0 / 3600, 0}));
        uint32_t count = 0;
        char* noData = nullptr;
        ASSERT_TRUE(TIFFGetField(tiff, kTagGdalNoData, &count, &noData));
        EXPECT_EQ(std::string(noData), "-9999");
        // The corners, the sea and a point in the last tile or strip, as libtiff decodes them.
        const int32_t last = c.rows - 1, right = c.cols - 1;
        for (const auto& [r, col] : std::vector<std::pair<int32_t, int32_t>>{
                 {0, 0}, {0, 5}, {0, right}, {last, 0}, {last, right}, {last / 2, right / 2}}) {
            const float h = grid.Height(r, col);
            EXPECT_EQ(Pixel(tiff, r, col), h == kNoHeightKm ? -9999.0f : FloatMetresOfHeight(h))
                << r << ", " << col;
        }
    }
}

// The reader makes of a written file the grid it was written from, float for float.
TEST(GeoTiffWriter, ReadsBackAsTheSameGrid) {
    for (const auto& [cols, rows] : std::vector<std::pair<int32_t, int32_t>>{{7, 4}, {1100, 300}}) {
        const TerrainGrid grid = TestGrid(cols, rows);
        const std::string bytes = Encoded(grid);
        TiffBytes held;
        held.held = bytes;
        held.size = bytes.size();
        const Result<GeoTiffHead> head = ReadGeoTiffHead(held);
        ASSERT_TRUE(head.Ok()) << head.Failure().text;
        Result<RasterJoin> join = RasterJoin::Plan({head.Value()}, {"m.tif"});
        ASSERT_TRUE(join.Ok()) << join.Failure().text;
        Result<TerrainGrid> read = join->MakeGrid();
        ASSERT_TRUE(read.Ok());
        ASSERT_FALSE(ReadGeoTiffHeights(held, head.Value(), read.Value(), 0, 0, nullptr));
        ASSERT_EQ(read->cols, cols);
        ASSERT_EQ(read->rows, rows);
        EXPECT_EQ(read->bounds.south, grid.bounds.south);
        EXPECT_EQ(read->bounds.west, grid.bounds.west);
        EXPECT_EQ(read->bounds.north, grid.bounds.north);
        EXPECT_EQ(read->bounds.east, grid.bounds.east);
        EXPECT_EQ(read->cellSizeX, grid.cellSizeX);
        EXPECT_EQ(read->cellSizeY, grid.cellSizeY);
        std::size_t differ = 0;
        for (std::size_t k = 0; k < grid.PointCount(); ++k)
            differ += read->heights[k] != grid.heights[k];
        EXPECT_EQ(differ, 0u);
    }
}

// A small grid's size is told exactly; a large one's from a sample of its rows, within a few
// per cent of the file's.
TEST(GeoTiffWriter, TheSizeFromASampleIsNearTheFiles) {
    bool exact = false;
    const TerrainGrid small = TestGrid(500, 400);
    EXPECT_EQ(GeoTiffBytesAbout(small, &exact), GeoTiffBytes(small));
    EXPECT_TRUE(exact);
    const TerrainGrid large = TestGrid(1500, 1300);
    const double about = static_cast<double>(GeoTiffBytesAbout(large, &exact));
    EXPECT_FALSE(exact);
    const double bytes = static_cast<double>(GeoTiffBytes(large));
    EXPECT_NEAR(about / bytes, 1.0, 0.05) << about << " for " << bytes;
}

// A progress that asks to stop at its nth report.
class StopAt final : public Progress {
  public:
    explicit StopAt(int n) : left_(n) {}
    bool Advance(double) override { return --left_ > 0; }

  private:
    int left_;
};

// Asked to stop, the encoder ends with the buffer: the first MiB went on, nothing after it,
// and the fault is the buffer's to tell (WriteNewFile says Cancelled).
TEST(GeoTiffWriter, StopsWhenTheProgressAsks) {
    const TerrainGrid grid = TestGrid(2000, 1500);
    std::string bytes;
    OutputBuffer out(bytes);
    StopAt stop(1);
    out.ReportTo(&stop, 8 * OutputBuffer::kCapacity);
    EXPECT_FALSE(WriteGeoTiff(out, grid));
    EXPECT_TRUE(out.Stopped());
    EXPECT_FALSE(out.Flush());
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LE(bytes.size(), OutputBuffer::kCapacity);
}

// A destination that refuses bytes part of the way fails the write in the system's words.
TEST(GeoTiffWriter, AFullDiskFailsTheWrite) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const TerrainGrid grid = TestGrid(1100, 300);
    const Result<uint64_t> written =
        WriteNewFile("/dev/full", [&](OutputBuffer& out) { return WriteGeoTiff(out, grid); });
    ASSERT_FALSE(written.Ok());
    EXPECT_EQ(written.Failure().kind, FaultKind::CannotWrite);
    EXPECT_EQ(written.Failure().text, "cannot write: No space left on device");
}

}  // namespace
