/*
 * Builds GeoTIFFs for tests out of a TiffFixture, then falsifies directory entries in the finished
 * bytes. PlacedRaster and the key builders supply a fixture's parts; TiffBytesOf writes it through
 * libtiff to a temporary file, with samples packed by Samples and Pack, and returns the file's
 * bytes. The SetTiffEntry functions patch such bytes in place without libtiff, so a directory can
 * claim sizes, counts and types that its data doesn't bear out. They accept classic little-endian
 * TIFFs only, so the bytes of a fixture with bigTiff set can't be patched.
 */
#include "TiffTestFiles.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "GeoKeys.h"

namespace {

// TIFFFieldInfo holds its name as a plain char*, which a string literal doesn't convert to; the
// cast is for that field alone, and the literal must not be written through it.
char* Name(const char* name) {
    return const_cast<char*>(name);
}

// These rows fix how TIFFSetField reads its untyped arguments below. A row with -1 counts and a
// last flag of 1 takes an int count and then a pointer, TIFF_VARIABLE2 takes a uint32_t count
// instead, and the ASCII rows with flag 0 take just a terminated string. Change a row and its call
// together, as the compiler checks neither against the other.
const TIFFFieldInfo kFields[] = {
    {kTagModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, Name("ModelPixelScale")},
    {kTagModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, Name("ModelTiepoint")},
    {kTagModelTransformation, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, Name("ModelTransformation")},
    {kTagGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, Name("GeoKeyDirectory")},
    {kTagGeoAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, Name("GeoAsciiParams")},
    {kTagGdalNoData, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, Name("GDALNoDataValue")},
    {kTagExactHeights, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_LONG, FIELD_CUSTOM, 1, 1,
     Name("ExactHeights")},
};

// Converts count values to T, starting at from, as raw bytes in the host's order. Positions past
// the end of values become 0, so two values asked for as four give v0, v1, 0, 0. Values must fit
// T, because converting an out-of-range double to an integer type is undefined.
template <typename T>
void Pack(const std::vector<double>& values, std::size_t from, std::size_t count,
          std::vector<unsigned char>& out) {
    out.resize(count * sizeof(T));
    for (std::size_t k = 0; k < count; ++k) {
        const T v = static_cast<T>(from + k < values.size() ? values[from + k] : 0.0);
        std::memcpy(out.data() + k * sizeof(T), &v, sizeof(T));
    }
}

// The samples from..from+count of fixture's values in its sample type.
std::vector<unsigned char> Samples(const TiffFixture& fixture, std::size_t from,
                                   std::size_t count) {
    std::vector<unsigned char> out;
    // Any format other than INT or IEEEFP is packed as unsigned. Likewise a float that isn't 64
    // bits wide is packed as 32, and an integer that is neither 8 nor 16 bits wide as 32.
    const bool isSigned = fixture.format == SAMPLEFORMAT_INT;
    if (fixture.format == SAMPLEFORMAT_IEEEFP) {
        if (fixture.bits == 64)
            Pack<double>(fixture.values, from, count, out);
        else
            Pack<float>(fixture.values, from, count, out);
    } else if (fixture.bits == 8) {
        isSigned ? Pack<int8_t>(fixture.values, from, count, out)
                 : Pack<uint8_t>(fixture.values, from, count, out);
    } else if (fixture.bits == 16) {
        isSigned ? Pack<int16_t>(fixture.values, from, count, out)
                 : Pack<uint16_t>(fixture.values, from, count, out);
    } else {
        isSigned ? Pack<int32_t>(fixture.values, from, count, out)
                 : Pack<uint32_t>(fixture.values, from, count, out);
    }
    return out;
}

}  // namespace

// The first four numbers are the header, the fourth being how many keys follow; then come four
// numbers a key: id, location, count, value. Location 0 means the value stands in the entry
// itself. A key added here must raise the 4 as well.
std::vector<uint16_t> TiffFixture::GeographicKeys(uint16_t code, uint16_t rasterType) {
    return {1, 1, 0, 4, 1024, 0, 1, 2, 1025, 0, 1, rasterType, 2048, 0, 1, code, 2054, 0, 1, 9102};
}

// A citation adds a fourth key, so the header's count goes from 3 to 4. Its location is the ASCII
// tag, which makes its last number an offset (0) into that text; the caller must set asciiParams
// to match citationLength.
std::vector<uint16_t> TiffFixture::ProjectedKeys(uint16_t code, uint16_t citationLength) {
    std::vector<uint16_t> keys = {1, 1, 0, 3, 1024, 0, 1, 1, 1025, 0, 1, 1, 3072, 0, 1, code};
    if (citationLength > 0) {
        keys[3] = 4;
        keys.insert(keys.end(), {3073, kTagGeoAsciiParams, citationLength, 0});
    }
    return keys;
}

TiffFixture PlacedRaster(int32_t cols, int32_t rows, double westDegrees, double northDegrees,
                         double sizeDegrees) {
    TiffFixture fixture;
    fixture.cols = cols;
    fixture.rows = rows;
    fixture.scale = {sizeDegrees, sizeDegrees, 0.0};
    // Ties pixel (0, 0) to the north-west corner given; with the scale above, 32 columns of 0.2 /
    // 3600 degrees span 6.4 / 3600 degrees eastward.
    fixture.tiepoint = {0, 0, 0, westDegrees, northDegrees, 0};
    fixture.values.assign(static_cast<std::size_t>(cols) * rows, 0.0);
    return fixture;
}

std::string TiffBytesOf(const TiffFixture& fixture) {
    static int serial = 0;
    // The process id and the serial keep test processes running side by side, and repeated calls
    // in one of them, off each other's files.
    const std::string path = ::testing::TempDir() + "tiff-" + std::to_string(::getpid()) + "-" +
                             std::to_string(++serial) + ".tif";
    TIFF* tiff = TIFFOpen(path.c_str(), fixture.bigTiff ? "w8" : "w");
    EXPECT_NE(tiff, nullptr);
    if (tiff == nullptr) return {};
    // Must come before the custom tags are set, as libtiff refuses to set a tag it has no field
    // for.
    TIFFMergeFieldInfo(tiff, kFields, sizeof kFields / sizeof kFields[0]);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(fixture.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(fixture.rows));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, fixture.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, fixture.format);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, fixture.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, fixture.compression);
    // The predictor tag belongs to the codec, so it can be set only after the compression; leaving
    // out 1, which means none, lets codecs without a predictor be used.
    if (fixture.predictor != 1) TIFFSetField(tiff, TIFFTAG_PREDICTOR, fixture.predictor);
    if (fixture.tileSide > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(fixture.tileSide));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, static_cast<uint32_t>(fixture.tileSide));
    } else {
        // libtiff's default is worked out from the size of a row, so the width, bits and samples
        // must be set by now.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                     fixture.rowsPerStrip > 0 ? static_cast<uint32_t>(fixture.rowsPerStrip)
                                              : TIFFDefaultStripSize(tiff, 0));
    }
    // An empty vector or string leaves its tag out altogether, which is how a fixture lacks keys
    // or a placement.
    if (!fixture.keys.empty())
        TIFFSetField(tiff, kTagGeoKeyDirectory, static_cast<int>(fixture.keys.size()),
                     fixture.keys.data());
    if (!fixture.asciiParams.empty())
        TIFFSetField(tiff, kTagGeoAsciiParams, fixture.asciiParams.c_str());
    if (!fixture.scale.empty())
        TIFFSetField(tiff, kTagModelPixelScale, static_cast<int>(fixture.scale.size()),
                     fixture.scale.data());
    if (!fixture.tiepoint.empty()) {
        TIFFSetField(tiff, kTagModelTiepoint, static_cast<int>(fixture.tiepoint.size()),
                     fixture.tiepoint.data());
    }
    if (!fixture.transformation.empty()) {
        TIFFSetField(tiff, kTagModelTransformation, static_cast<int>(fixture.transformation.size()),
                     fixture.transformation.data());
    }
    if (!fixture.noData.empty()) TIFFSetField(tiff, kTagGdalNoData, fixture.noData.c_str());
    if (!fixture.exactHeights.empty()) {
        TIFFSetField(tiff, kTagExactHeights, static_cast<uint32_t>(fixture.exactHeights.size()),
                     fixture.exactHeights.data());
    }
    // Counts samples in a row, not pixels: 32 pixels of 3 samples make 96.
    const std::size_t cols = static_cast<std::size_t>(fixture.cols) * fixture.samples;
    if (fixture.tileSide > 0) {
        const std::size_t side = static_cast<std::size_t>(fixture.tileSide);
        std::vector<double> tile;
        // A copy that lends Samples its format and bits while its values are replaced tile by
        // tile.
        TiffFixture one = fixture;
        for (std::size_t r = 0; r < static_cast<std::size_t>(fixture.rows); r += side) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(fixture.cols); c += side) {
                // Tiles are written whole, so those at the right and bottom edges keep zeros
                // beyond the raster. With 40 columns and a side of 16, the tile at c = 32 holds 8
                // real columns and 8 of padding. Unlike the strip path, this one indexes
                // fixture.values directly, so the raster's values must all be there.
                one.values.assign(side * side * fixture.samples, 0.0);
                for (std::size_t j = 0; j < side && r + j < static_cast<std::size_t>(fixture.rows);
                     ++j)
                    for (std::size_t i = 0;
                         i < side * fixture.samples && c * fixture.samples + i < cols; ++i)
                        one.values[j * side * fixture.samples + i] =
                            fixture.values[(r + j) * cols + c * fixture.samples + i];
                std::vector<unsigned char> samples = Samples(one, 0, one.values.size());
                // The position is the tile's corner in pixels, not its index.
                EXPECT_GE(TIFFWriteTile(tiff, samples.data(), static_cast<uint32_t>(c),
                                        static_cast<uint32_t>(r), 0, 0),
                          0);
            }
        }
    } else {
        // Rows go in ascending order, since a compressed strip can't be written out of sequence.
        for (uint32_t r = 0; r < static_cast<uint32_t>(fixture.rows); ++r) {
            std::vector<unsigned char> row = Samples(fixture, r * cols, cols);
            EXPECT_GE(TIFFWriteScanline(tiff, row.data(), r, 0), 0);
        }
    }
    // Closing writes the directory, so the file is complete only after this.
    TIFFClose(tiff);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::remove(path.c_str());
    return bytes.str();
}

// Makes the first entry with this tag a single LONG held in the entry itself, dropping any array
// it pointed to. Returns false, with bytes untouched, if the header isn't classic little-endian or
// the tag isn't found.
bool SetTiffEntry(std::string& bytes, uint16_t tag, uint32_t value) {
    auto u16 = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](std::size_t at) {
        return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    // The explicit length keeps the NUL in the comparison.
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0) return false;
    const std::size_t ifd = u32(4);
    if (ifd + 2 > bytes.size()) return false;
    const uint16_t count = u16(ifd);
    for (uint16_t k = 0; k < count; ++k) {
        // A two-byte entry count precedes entries of 12 bytes: tag, type, count, value. With the
        // directory at 8, entry 2 starts at 8 + 2 + 24 = 34.
        const std::size_t entry = ifd + 2 + 12 * std::size_t{k};
        if (entry + 12 > bytes.size() || u16(entry) != tag) continue;
        // As one LONG, whatever it was.
        bytes[entry + 2] = static_cast<char>(TIFF_LONG);
        bytes[entry + 3] = 0;
        // Low byte first: 100000 (0x000186A0) is stored as A0 86 01 00.
        for (int b = 0; b < 4; ++b) {
            bytes[entry + 4 + b] = static_cast<char>(b == 0 ? 1 : 0);
            bytes[entry + 8 + b] = static_cast<char>(value >> (8 * b) & 0xFF);
        }
        return true;
    }
    return false;
}

// Changes the count alone; type and value stay, so an array's entry still points to the same
// offset but claims another length.
bool SetTiffEntryCount(std::string& bytes, uint16_t tag, uint32_t count) {
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0) return false;
    auto u16 = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t ifd = static_cast<std::size_t>(u16(4)) | static_cast<std::size_t>(u16(6))
                                                                   << 16;
    if (ifd + 2 > bytes.size()) return false;
    for (uint16_t k = 0; k < u16(ifd); ++k) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t{k};
        if (entry + 12 > bytes.size() || u16(entry) != tag) continue;
        for (int b = 0; b < 4; ++b)
            bytes[entry + 4 + b] = static_cast<char>(count >> (8 * b) & 0xFF);
        return true;
    }
    return false;
}

// Replaces type, count and the four value bytes. They are the values themselves only if count
// times the type's size is at most 4, otherwise an offset: 0x01020304 as three BYTEs reads 4, 3,
// 2.
bool SetTiffEntryValues(std::string& bytes, uint16_t tag, uint16_t type, uint32_t count,
                        uint32_t value) {
    // Also checks the header and finds the tag within bounds, which is why the loop below,
    // stopping at that same entry, needs no bounds checks of its own.
    if (!SetTiffEntryCount(bytes, tag, count)) return false;
    auto u16 = [&](std::size_t at) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t ifd = static_cast<std::size_t>(u16(4)) | static_cast<std::size_t>(u16(6))
                                                                   << 16;
    for (uint16_t k = 0; k < u16(ifd); ++k) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t{k};
        if (u16(entry) != tag) continue;
        bytes[entry + 2] = static_cast<char>(type & 0xFF);
        bytes[entry + 3] = static_cast<char>(type >> 8);
        for (int b = 0; b < 4; ++b)
            bytes[entry + 8 + b] = static_cast<char>(value >> (8 * b) & 0xFF);
        return true;
    }
    return false;
}
