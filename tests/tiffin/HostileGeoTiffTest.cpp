// GeoTIFFs made to cost far more than they hold: claims of sizes the file cannot hold, strips
// past its end, more tiles than it has bytes for, pixels that unpack beyond any elevation
// raster's ratio. Each is refused with its reason before the claim is believed, in a fraction
// of a second and a few MB, measured as the process's peak resident memory (Linux).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <string>

#include "GeoTiffFile.h"
#include "ResidentMemory.h"
#include "TiffTestFiles.h"

namespace {

constexpr long kMiB = 1 << 20;

struct Cost {
    std::string reason;
    double seconds = 0;
    long peakBytes = 0;  // above what was resident before
};

// Reads bytes as a load does (head, then pixels into a grid of the head's size) and what it
// cost.
Cost Read(const std::string& bytes) {
    TiffBytes held;
    held.held = bytes;
    held.size = bytes.size();
    Cost cost;
    TakePeakResident();
    const long before = Resident();
    const auto start = std::chrono::steady_clock::now();
    const Result<GeoTiffHead> head = ReadGeoTiffHead(held);
    if (!head) {
        cost.reason = head.Failure().text;
    } else {
        TerrainGrid grid = MakeGrid(head->cols, head->rows);
        std::fill(grid.heights.get(), grid.heights.get() + grid.PointCount(), kNoHeightKm);
        const Fault fault = ReadGeoTiffHeights(held, head.Value(), grid, 0, 0, nullptr);
        cost.reason = fault ? fault.text : "read";
    }
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakBytes = TakePeakResident() - before;
    return cost;
}

TiffFixture Small(int32_t tileSide) {
    TiffFixture fixture = PlacedRaster(32, 32, 138.5, 35.3, 0.2 / 3600);
    fixture.tileSide = tileSide;
    fixture.compression = COMPRESSION_ADOBE_DEFLATE;
    for (std::size_t k = 0; k < fixture.values.size(); ++k) fixture.values[k] = 100.0 + k % 7;
    return fixture;
}

TEST(HostileGeoTiff, ClaimsBeyondTheFileAreRefusedCheaply) {
    const std::string strips = TiffBytesOf(Small(0));
    const std::string tiles = TiffBytesOf(Small(16));
    const std::string size = std::to_string(tiles.size());
    const struct {
        const char* name;
        std::string base;
        std::vector<std::pair<uint16_t, uint32_t>> entries;
        std::string reason;
    } cases[] = {
        {"billions of pixels",
         strips,
         {{256, 100000}, {257, 100000}, {278, 100000}},
         "100000 x 100000 pixels, more than a grid may hold (1073741824)"},
        {"gigabytes from a few hundred bytes",
         strips,
         {{256, 30000}, {257, 30000}, {278, 1}},
         "pixels that unpack to 3515625 KiB, more than 4096 times the file's size"},
        // Bytes of padding give the claim room under the ratio.
        {"a strip beyond a quarter of a GiB",
         strips + std::string(80000, '\0'),
         {{256, 9000}, {257, 9000}, {278, 9000}},
         "strips that unpack to more than 256 MiB each"},
        {"more tiles than bytes",
         tiles,
         {{256, 2000}, {257, 2000}},
         "15625 tiles, more than the file's " + size + " bytes can point to"},
        {"a strip past the end",
         strips,
         {{273, static_cast<uint32_t>(strips.size() + 10)}},
         "strip 0 lies past the file's end"},
        {"a strip's count past the end",
         strips,
         {{279, 1u << 30}},
         "strip 0 lies past the file's end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.base;
        for (const auto& [tag, value] : c.entries) ASSERT_TRUE(SetTiffEntry(bytes, tag, value));
        const Cost cost = Read(bytes);
        EXPECT_EQ(cost.reason, c.reason);
        EXPECT_LT(cost.seconds, 1.0);
        EXPECT_LT(cost.peakBytes, 16 * kMiB);
    }
}

// An array of offsets claiming far more entries than the file holds is refused as libtiff
// reads the directory, without taking the memory it claims.
TEST(HostileGeoTiff, OffsetArraysBeyondTheFileCostNothing) {
    const struct {
        uint16_t tag;
        std::string reason;
    } cases[] = {
        {324, "not a TIFF that can be read (IO error during reading of \"TileOffsets\")"},
        // The offsets' count (one) then falls short of the tiles the image claims.
        {325, "not a TIFF that can be read (Incorrect count for \"TileOffsets\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string bytes = TiffBytesOf(Small(16));
        ASSERT_TRUE(SetTiffEntry(bytes, 256, 160000));
        ASSERT_TRUE(SetTiffEntry(bytes, 257, 160000));
        ASSERT_TRUE(SetTiffEntryCount(bytes, c.tag, 100000000));
        const Cost cost = Read(bytes);
        EXPECT_EQ(cost.reason, c.reason);
        EXPECT_LT(cost.seconds, 1.0);
        EXPECT_LT(cost.peakBytes, 16 * kMiB);
    }
}

// The placement's and the keys' tags with values of another type than theirs (bytes where
// doubles belong, found by fuzzing: their few bytes were read as doubles past their end) are
// no placement and no keys: refused by what is missing, nothing read beyond the tag's values.
TEST(HostileGeoTiff, TagsOfAnotherTypeAreNotReadAsTheirOwn) {
    const struct {
        uint16_t tag;
        uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT
        uint32_t count;
        const char* reason;
    } cases[] = {
        {33550, 1, 3, "no placement (a tie point and a pixel scale)"},  // ModelPixelScale
        {33922, 3, 2, "no placement (a tie point and a pixel scale)"},  // ModelTiepoint
        {34735, 1, 4, "no coordinate system"},                          // GeoKeyDirectory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::string bytes = TiffBytesOf(Small(16));
        ASSERT_TRUE(SetTiffEntryValues(bytes, c.tag, c.type, c.count, 0x01020304));
        const Cost cost = Read(bytes);
        EXPECT_NE(cost.reason.find(c.reason), std::string::npos) << cost.reason;
    }
}

// A strip whose packed bytes are cut or damaged does not decode: refused, naming it.
TEST(HostileGeoTiff, DamagedStripsAreRefused) {
    TiffFixture fixture = Small(0);
    fixture.rowsPerStrip = 32;
    std::string bytes = TiffBytesOf(fixture);
    ASSERT_TRUE(SetTiffEntry(bytes, 279, 20));  // the strip's bytes cut to their first 20
    const Cost cost = Read(bytes);
    EXPECT_EQ(cost.reason.rfind("strip 0 does not decode (", 0), 0u) << cost.reason;
}

// Pixels packed far beyond what DEFLATE reaches (a quarter of a GiB of zeros in a few KB) are
// refused before a byte is unpacked.
TEST(HostileGeoTiff, UnpackingBeyondTheCeilingIsRefused) {
    const uint16_t codec = TIFFIsCODECConfigured(COMPRESSION_ZSTD)   ? COMPRESSION_ZSTD
                           : TIFFIsCODECConfigured(COMPRESSION_LZMA) ? COMPRESSION_LZMA
                                                                     : 0;
    if (codec == 0) GTEST_SKIP() << "libtiff without ZSTD and LZMA";
    TiffFixture fixture = PlacedRaster(8192, 8192, 138.5, 35.3, 0.2 / 3600);
    fixture.compression = codec;
    fixture.rowsPerStrip = 8192;
    const std::string bytes = TiffBytesOf(fixture);
    ASSERT_LT(bytes.size(), std::size_t{64} << 10);
    const Cost cost = Read(bytes);
    EXPECT_EQ(cost.reason, "pixels that unpack to 256 MiB, more than 4096 times the file's size");
    EXPECT_LT(cost.seconds, 1.0);
    EXPECT_LT(cost.peakBytes, 16 * kMiB);
}

}  // namespace
