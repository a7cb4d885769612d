#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small TIFF and GeoTIFF files made at test time with libtiff, as other programs write them:
// every sample type, strips or tiles, the placement and keys as given.

struct TiffFixture {
    int32_t cols = 4;
    int32_t rows = 3;
    uint16_t bits = 32;
    uint16_t format = 3;       // SAMPLEFORMAT_: 1 unsigned, 2 signed, 3 float
    uint16_t compression = 1;  // COMPRESSION_: 1 none, 5 LZW, 8 DEFLATE, 32773 PackBits, ...
    uint16_t predictor = 1;
    uint16_t samples = 1;
    int32_t tileSide = 0;      // 0: strips
    int32_t rowsPerStrip = 0;  // 0: libtiff's choice
    bool bigTiff = false;
    // Row-major, cols * rows * samples values, written in the sample type (cast).
    std::vector<double> values;
    // The geographic keys as they stand in the directory (header included); empty: none.
    std::vector<uint16_t> keys = GeographicKeys(4326);
    std::string asciiParams;             // GeoAsciiParamsTag; empty: none
    std::vector<double> scale;           // ModelPixelScaleTag; empty: none
    std::vector<double> tiepoint;        // ModelTiepointTag
    std::vector<double> transformation;  // ModelTransformationTag
    std::string noData;                  // GDAL_NODATA; empty: none
    std::vector<uint32_t> exactHeights;  // the program's own tag (GeoKeys.h); empty: none

    // Keys of a geographic raster of EPSG code, pixel is area (or point), angles in degrees.
    static std::vector<uint16_t> GeographicKeys(uint16_t code, uint16_t rasterType = 1);
    // Keys of a projected raster of EPSG code, with a citation key pointing at the ASCII
    // parameters' first citationLength characters when citationLength is above 0.
    static std::vector<uint16_t> ProjectedKeys(uint16_t code, uint16_t citationLength = 0);
};

// A raster of fixture placed with its north-west corner at (westDegrees, northDegrees), pixels
// of sizeDegrees both ways.
TiffFixture PlacedRaster(int32_t cols, int32_t rows, double westDegrees, double northDegrees,
                         double sizeDegrees);

// The file's bytes.
std::string TiffBytesOf(const TiffFixture& fixture);

// In a classic little-endian TIFF held in bytes: sets the value of the first directory's entry
// for tag (count 1, SHORT or LONG, inline) to value, as one LONG. Returns false when there is
// none.
bool SetTiffEntry(std::string& bytes, uint16_t tag, uint32_t value);

// In the same: sets the count of the first directory's entry for tag, leaving its type and
// where its values lie. Returns false when there is none.
bool SetTiffEntryCount(std::string& bytes, uint16_t tag, uint32_t count);

// In the same: sets the type and the count of the first directory's entry for tag, and its
// values to value's bytes, inline (at most four). Returns false when there is none.
bool SetTiffEntryValues(std::string& bytes, uint16_t tag, uint16_t type, uint32_t count,
                        uint32_t value);
