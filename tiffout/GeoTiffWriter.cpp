#include "GeoTiffWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "GeoKeys.h"
#include "HeightMetres.h"

namespace {

// Where libtiff's bytes go: out, or nowhere when only their count is wanted. libtiff appends
// each strip or tile at the end and moves back once, at the close, to point the header at
// the directory it wrote last; moving to where the bytes already are costs nothing.
struct Sink {
    OutputBuffer* out = nullptr;
    uint64_t position = 0;
    uint64_t size = 0;
    bool failed = false;  // out refused bytes
    std::string reason;   // libtiff's last complaint
};

// A new file is never read back.
tmsize_t SinkRead(thandle_t, void*, tmsize_t) {
    return 0;
}

tmsize_t SinkWrite(thandle_t handle, void* data, tmsize_t count) {
    Sink& sink = *static_cast<Sink*>(handle);
    if (count < 0 || sink.failed) return -1;
    if (sink.out != nullptr) {
        sink.out->Append(
            std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(count)));
        if (sink.out->Failed()) {
            sink.failed = true;
            return -1;
        }
    }
    sink.position += static_cast<uint64_t>(count);
    sink.size = std::max(sink.size, sink.position);
    return count;
}

toff_t SinkSeek(thandle_t handle, toff_t offset, int whence) {
    Sink& sink = *static_cast<Sink*>(handle);
    const uint64_t target = whence == SEEK_CUR   ? sink.position + offset
                            : whence == SEEK_END ? sink.size + offset
                                                 : offset;
    if (target != sink.position && sink.out != nullptr && !sink.out->MoveTo(target)) {
        sink.failed = true;
        return static_cast<toff_t>(-1);
    }
    sink.position = target;
    return target;
}

int SinkClose(thandle_t) {
    return 0;
}

toff_t SinkSize(thandle_t handle) {
    return static_cast<Sink*>(handle)->size;
}

int NoMap(thandle_t, void**, toff_t*) {
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

int KeepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<Sink*>(user)->reason = text;
    return 1;
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

char* Name(const char* name) {
    return const_cast<char*>(name);
}

// The placement and key tags, which libtiff does not know by itself.
const TIFFFieldInfo kGeoFields[] = {
    {kTagModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, Name("ModelPixelScale")},
    {kTagModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, Name("ModelTiepoint")},
    {kTagGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, Name("GeoKeyDirectory")},
    {kTagGdalNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, Name("GDALNoDataValue")},
    {kTagExactHeights, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_LONG, FIELD_CUSTOM, 1, 1,
     Name("ExactHeights")},
};

// Geographic degrees (model type 2), pixel is area, JGD2011, angles in degrees: the
// directory's header (version 1, revision 1.0, four keys), then each key as its id, where its
// value lies (0: in the entry itself), its count and its value.
const uint16_t kKeys[5][4] = {
    {1, 1, 0, 4},
    {kKeyModelType, 0, 1, kModelTypeGeographic},
    {kKeyRasterType, 0, 1, kRasterPixelIsArea},
    {kKeyGeographicType, 0, 1, kEpsgJgd2011},
    {kKeyAngularUnits, 0, 1, kAngularDegree},
};

uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The pixel of grid's point (row, column): its height in metres, the no-data value where it
// has none. A height the metres do not give back exactly goes to inexact as its row, column,
// pixel and height (kTagExactHeights).
float PixelOf(const TerrainGrid& grid, int32_t row, int32_t column,
              std::vector<uint32_t>& inexact) {
    const float height = grid.Height(row, column);
    if (height == kNoHeightKm) return kGeoTiffNoData;
    bool exact = true;
    float metres = FloatMetresOfHeight(height, &exact);
    // A height of -9999 m (the deep sea can have one) is not the no-data value: it is written
    // a float step above it, and kept exactly in the tag.
    if (metres == kGeoTiffNoData) {
        metres = std::nextafter(metres, 0.0f);
        exact = HeightOfFloatMetres(metres) == height;
    }
    if (!exact) {
        inexact.insert(inexact.end(), {static_cast<uint32_t>(row), static_cast<uint32_t>(column),
                                       Bits(metres), Bits(height)});
    }
    return metres;
}

// Fills pixels (width x height, row-major) with grid's points from (row, column) on; those
// beyond the grid's edge, which only the last tiles of a row or column reach, with no data.
void FillBlock(const TerrainGrid& grid, int32_t row, int32_t column, int32_t width, int32_t height,
               float* pixels, std::vector<uint32_t>& inexact) {
    for (int32_t j = 0; j < height; ++j) {
        float* line = pixels + static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
        const int32_t r = row + j;
        const int32_t inside = r < grid.rows ? std::min(width, grid.cols - column) : 0;
        for (int32_t i = 0; i < inside; ++i) line[i] = PixelOf(grid, r, column + i, inexact);
        std::fill(line + inside, line + width, kGeoTiffNoData);
    }
}

// What ends an encoding: nothing when out refused bytes, which out's owner reports with the
// system's reason (WriteNewFile); else libtiff's complaint.
Fault EncoderFault(const Sink& sink) {
    if (sink.failed) return {};
    return MakeFault(
        FaultKind::CannotWrite,
        "cannot write the GeoTIFF: " + (sink.reason.empty() ? "libtiff failed" : sink.reason));
}

Fault Encode(Sink& sink, const TerrainGrid& grid, uint64_t bigTiffAbove) {
    const uint64_t pixelBytes = static_cast<uint64_t>(grid.PointCount()) * sizeof(float);
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), KeepError, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    const std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpenExt("GeoTIFF", pixelBytes > bigTiffAbove ? "w8l" : "wl", &sink, SinkRead,
                          SinkWrite, SinkSeek, SinkClose, SinkSize, NoMap, NoUnmap, options.get()));
    if (!tiff) return EncoderFault(sink);
    TIFF* t = tiff.get();
    if (TIFFMergeFieldInfo(t, kGeoFields, sizeof kGeoFields / sizeof kGeoFields[0]) != 0) {
        return EncoderFault(sink);
    }
    const uint32_t cols = static_cast<uint32_t>(grid.cols);
    const uint32_t rows = static_cast<uint32_t>(grid.rows);
    const bool tiled = grid.cols > kTileAbove || grid.rows > kTileAbove;
    // Strips of about 64 KiB of pixels: large enough for DEFLATE to find its repeats.
    const uint32_t stripRows = std::max<uint32_t>(1, 65536 / (cols * sizeof(float)));
    const GeoBounds& b = grid.bounds;
    const double scale[3] = {(b.east - b.west) / 3600.0 / grid.cols,
                             (b.north - b.south) / 3600.0 / grid.rows, 0.0};
    const double tiepoint[6] = {0.0, 0.0, 0.0, b.west / 3600.0, b.north / 3600.0, 0.0};
    const bool set =
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, cols) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows) &&
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32) &&
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP) &&
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1) &&
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) &&
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT) &&
        (tiled ? TIFFSetField(t, TIFFTAG_TILEWIDTH, kTileSide) &&
                     TIFFSetField(t, TIFFTAG_TILELENGTH, kTileSide)
               : TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, stripRows)) &&
        TIFFSetField(t, kTagModelPixelScale, 3, scale) &&
        TIFFSetField(t, kTagModelTiepoint, 6, tiepoint) &&
        TIFFSetField(t, kTagGeoKeyDirectory, static_cast<int>(sizeof kKeys / sizeof(uint16_t)),
                     &kKeys[0][0]) &&
        TIFFSetField(t, kTagGdalNoData, "-9999");
    if (!set) return EncoderFault(sink);

    const int32_t blockWidth = tiled ? kTileSide : grid.cols;
    const int32_t blockHeight = tiled ? kTileSide : static_cast<int32_t>(stripRows);
    std::vector<float> pixels(static_cast<std::size_t>(blockWidth) *
                              static_cast<std::size_t>(blockHeight));
    std::vector<uint32_t> inexact;
    uint32_t block = 0;
    for (int32_t row = 0; row < grid.rows; row += blockHeight) {
        for (int32_t column = 0; column < grid.cols; column += blockWidth, ++block) {
            // A strip holds only the rows that are left; a tile is always whole.
            const int32_t height = tiled ? blockHeight : std::min(blockHeight, grid.rows - row);
            FillBlock(grid, row, column, blockWidth, height, pixels.data(), inexact);
            const tmsize_t bytes = static_cast<tmsize_t>(static_cast<std::size_t>(blockWidth) *
                                                         height * sizeof(float));
            const tmsize_t written = tiled ? TIFFWriteEncodedTile(t, block, pixels.data(), bytes)
                                           : TIFFWriteEncodedStrip(t, block, pixels.data(), bytes);
            if (written < 0) return EncoderFault(sink);
        }
    }
    if (!inexact.empty() &&
        !TIFFSetField(t, kTagExactHeights, static_cast<uint32_t>(inexact.size()), inexact.data())) {
        return EncoderFault(sink);
    }
    if (!TIFFWriteDirectory(t) || sink.failed) return EncoderFault(sink);
    return {};
}

}  // namespace

Fault WriteGeoTiff(OutputBuffer& out, const TerrainGrid& grid, uint64_t bigTiffAbove) {
    if (!grid.heights || grid.cols < 1 || grid.rows < 1) {
        return MakeFault(FaultKind::CannotWrite, "cannot write: no grid is loaded");
    }
    Sink sink;
    sink.out = &out;
    return Encode(sink, grid, bigTiffAbove);
}

uint64_t GeoTiffBytes(const TerrainGrid& grid, uint64_t bigTiffAbove) {
    if (!grid.heights || grid.cols < 1 || grid.rows < 1) return 0;
    Sink sink;
    return Encode(sink, grid, bigTiffAbove) ? 0 : sink.size;
}

uint64_t GeoTiffBytesAbout(const TerrainGrid& grid, bool* exact) {
    if (exact != nullptr) *exact = true;
    if (grid.PointCount() <= kSampledPoints) return GeoTiffBytes(grid);
    if (exact != nullptr) *exact = false;
    // Bands of whole tiles, every step-th, stacked into a grid of their own: the sample
    // packs as the rows it was cut from do. The directory and the offsets grow with the
    // tiles, far below what the pixels take.
    const int32_t bands = (grid.rows + kTileSide - 1) / kTileSide;
    const uint64_t bandPoints = static_cast<uint64_t>(grid.cols) * kTileSide;
    const int32_t taken = std::max<int32_t>(1, static_cast<int32_t>(kSampledPoints / bandPoints));
    const int32_t step = std::max<int32_t>(1, bands / taken);
    std::vector<int32_t> firstRows;
    for (int32_t band = step / 2; band < bands; band += step) firstRows.push_back(band * kTileSide);
    int32_t rows = 0;
    for (const int32_t first : firstRows) rows += std::min(kTileSide, grid.rows - first);
    TerrainGrid sample = MakeGrid(grid.cols, rows);
    if (!sample.heights) return 0;
    sample.bounds = grid.bounds;
    int32_t to = 0;
    for (const int32_t first : firstRows) {
        for (int32_t r = first; r < std::min(first + kTileSide, grid.rows); ++r, ++to)
            std::copy(grid.Row(r), grid.Row(r) + grid.cols, sample.Row(to));
    }
    const uint64_t bytes = GeoTiffBytes(sample);
    if (bytes == 0) return 0;
    return static_cast<uint64_t>(static_cast<double>(bytes) * grid.rows / rows + 0.5);
}
