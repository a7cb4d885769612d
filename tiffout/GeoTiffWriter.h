#pragma once

#include <cstdint>

#include "Fault.h"
#include "OutputBuffer.h"
#include "TerrainGrid.h"

// The GeoTIFF encoder: a grid as a one-band elevation raster that GIS programs (QGIS, GDAL,
// BlenderGIS) place on the map. Each grid point is one pixel standing for its cell, the
// cells' outer edges on the grid's bounds (pixel is area), in JGD2011 degrees (EPSG:6668);
// heights are 32-bit floats in metres (FloatMetresOfHeight, so that a read gives the grid's
// floats back; the few a float in metres cannot give back, which only the gap fill makes, are
// kept exactly in a tag of the program's own, kTagExactHeights), -9999 (GDAL_NODATA) where
// the grid has none (a height of -9999 m itself is written a float step above, and kept in
// the tag); DEFLATE with the floating-point predictor. A grid of more than kTileAbove points
// a side is cut into 256 x 256 tiles, else into strips of whole rows; beyond bigTiffAbove
// bytes of pixels the file is a BigTIFF, whose offsets pass 4 GiB.

// Pixels in bytes beyond which the classic form's 32-bit offsets might not reach the end:
// 4 GiB less room for the directory and for DEFLATE's worst case, a little above its input.
inline constexpr uint64_t kBigTiffBytes = (uint64_t{4} << 30) - (uint64_t{64} << 20);

// Sides longer than this are tiled.
inline constexpr int32_t kTileAbove = 1024;
inline constexpr int32_t kTileSide = 256;

// Writes grid (usable, with heights and at least one point) to out, which must be able to
// move back (a file or memory: OutputBuffer::MoveTo), one strip or tile in memory at a time.
// Returns a fault when the encoder failed (CannotWrite, "cannot write the GeoTIFF: " and
// libtiff's reason); when out refused bytes it stops and returns none, out's owner telling the
// system's reason (WriteNewFile); throws std::bad_alloc when its buffers cannot be had.
Fault WriteGeoTiff(OutputBuffer& out, const TerrainGrid& grid,
                   uint64_t bigTiffAbove = kBigTiffBytes);

// The size in bytes of the file WriteGeoTiff writes of grid: found by encoding it without
// keeping any byte (as long as the write takes, one strip or tile in memory). 0 when grid
// cannot be written.
uint64_t GeoTiffBytes(const TerrainGrid& grid, uint64_t bigTiffAbove = kBigTiffBytes);

// The most points GeoTiffBytesAbout compresses: 2^18, a few hundredths of a second.
inline constexpr uint64_t kSampledPoints = uint64_t{1} << 18;

// About the size of the file WriteGeoTiff writes of grid, at the cost of compressing at most
// kSampledPoints: exact (GeoTiffBytes) for a grid of no more points, else the size of a file
// of evenly spread bands of kTileSide rows, scaled to every row. exact, when given, tells
// which. 0 when grid cannot be written.
uint64_t GeoTiffBytesAbout(const TerrainGrid& grid, bool* exact = nullptr);
