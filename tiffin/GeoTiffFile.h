#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "Fault.h"
#include "Progress.h"
#include "TerrainGrid.h"

// The GeoTIFF reader: one-band elevation rasters (8, 16 and 32-bit integers, 32 and 64-bit
// floats; strips or tiles; any compression libtiff decodes) in geographic degrees of WGS 84,
// JGD2000 or JGD2011, which are taken as one. Its first directory is read first, alone, so
// that a join knows every file's place before the grid's memory is taken; then its pixels
// go straight into their place in the grid, one strip or tile in memory at a time.

// Where a GeoTIFF's bytes are: a regular file, read through its stream at any offset, or
// bytes held in memory (a pipe's, read whole).
struct TiffBytes {
    std::FILE* file = nullptr;  // positioned anywhere; moved as the reader needs
    std::string_view held;      // when file is null
    uint64_t size = 0;          // the file's size (held's for bytes in memory)
};

// The most points a GeoTIFF may have: 2^30 (4 GiB of heights).
inline constexpr uint64_t kMaxGeoTiffPoints = uint64_t{1} << 30;
// The most bytes its pixels may unpack to: this much, and kMaxUnpackRatio times the file's
// size (DEFLATE never passes 1032; only a raster that is almost all one value packs further).
inline constexpr uint64_t kUnpackBaseBytes = uint64_t{16} << 20;
inline constexpr uint64_t kMaxUnpackRatio = 4096;
// The most bytes one strip or tile may unpack to.
inline constexpr uint64_t kMaxBlockBytes = uint64_t{256} << 20;

// What a GeoTIFF's first directory says of its raster.
struct GeoTiffHead {
    int32_t cols = 0;
    int32_t rows = 0;
    // The outer edges of its pixels in seconds of arc; a value within a millionth of a second
    // of a thousandth is taken as that thousandth, so that the degrees a file holds give back
    // the seconds they were written from.
    GeoBounds bounds;
    std::optional<double> noData;  // the GDAL_NODATA value, when one is given
};

// Reads the first directory of bytes. Refused (BadContent unless said), the text saying why:
// not a TIFF libtiff opens (its reason), more than one band, a sample type other than the
// above, no placement (tie point and pixel scale, or a transformation without rotation),
// several tie points, a raster that is rotated or south up, no geographic keys; a projected
// system, naming it ("a projected system (EPSG:6677, JGD2011 / Japan Plane Rectangular CS
// IX)..."); a geographic one other than the three; a pixel unit other than degrees; bounds
// beyond the earth's degrees. TooLarge: more than kMaxGeoTiffPoints points; pixels that would
// unpack beyond the ceiling above, or a strip or tile beyond kMaxBlockBytes; more strips or
// tiles than the file has bytes for. BadContent: a strip or tile that lies past the file's end.
Result<GeoTiffHead> ReadGeoTiffHead(const TiffBytes& bytes);

// Reads the pixels of the GeoTIFF whose head is head into grid, its row 0 at firstRow and its
// column 0 at firstCol (the raster lies within grid). A pixel that is the no-data value or not
// a number leaves its point as it is; every other sets the point's height (metres as the
// file's samples give them: HeightOfFloatMetres for 32-bit floats, HeightOfMetres otherwise)
// where the point has none yet (kNoHeightKm), so that of files that overlap the first with a
// height wins; a height the file keeps exactly in the program's own tag (kTagExactHeights,
// written where a float in metres cannot give it back) replaces its pixel's. Refused: a height
// beyond 100 km either side of sea level, naming its pixel; a strip or tile that does not decode
// (libtiff's reason); exact heights beyond the raster or more than a few float steps from their
// pixels' heights. Progress is told after each strip or tile; Cancelled when it asks to stop.
Fault ReadGeoTiffHeights(const TiffBytes& bytes, const GeoTiffHead& head, TerrainGrid& grid,
                         int32_t firstRow, int32_t firstCol, Progress* progress);
