#pragma once

#include <cstdint>

// The numbers by which a GeoTIFF says where its pixels lie: the TIFF tags that carry the
// geographic keys and the placement, and the keys and codes the program writes and reads. The
// writer (tiffout/) and the reader (tiffin/) both name them, so they live once, below both.

// TIFF tags.
inline constexpr uint32_t kTagModelPixelScale = 33550;      // 3 doubles: x, y, z per pixel
inline constexpr uint32_t kTagModelTiepoint = 33922;        // 6 doubles: i, j, k, x, y, z
inline constexpr uint32_t kTagModelTransformation = 34264;  // 16 doubles, row-major
inline constexpr uint32_t kTagGeoKeyDirectory = 34735;      // shorts: header, then 4 a key
inline constexpr uint32_t kTagGeoDoubleParams = 34736;
inline constexpr uint32_t kTagGeoAsciiParams = 34737;
inline constexpr uint32_t kTagGdalNoData = 42113;  // the no-data value as text (GDAL's)
// The program's own: the heights a Float32 in metres cannot hold exactly, as LONG triples of
// the pixel's index (row-major), its value's float bits in metres and the height's float bits
// in km, so that the program reads back the very grid it wrote; other readers pass it over.
inline constexpr uint32_t kTagExactHeights = 65111;

// Keys of the directory.
inline constexpr uint16_t kKeyModelType = 1024;       // 1 projected, 2 geographic, 3 geocentric
inline constexpr uint16_t kKeyRasterType = 1025;      // 1 pixel is area, 2 pixel is point
inline constexpr uint16_t kKeyCitation = 1026;        // text naming the system
inline constexpr uint16_t kKeyGeographicType = 2048;  // EPSG code of a geographic system
inline constexpr uint16_t kKeyGeogCitation = 2049;
inline constexpr uint16_t kKeyGeodeticDatum = 2050;  // EPSG code of the datum
inline constexpr uint16_t kKeyAngularUnits = 2054;   // EPSG code of the angle unit
inline constexpr uint16_t kKeyProjectedType = 3072;  // EPSG code of a projected system
inline constexpr uint16_t kKeyProjCitation = 3073;

inline constexpr uint16_t kModelTypeProjected = 1;
inline constexpr uint16_t kModelTypeGeographic = 2;
inline constexpr uint16_t kRasterPixelIsArea = 1;
inline constexpr uint16_t kRasterPixelIsPoint = 2;
inline constexpr uint16_t kUserDefined = 32767;
inline constexpr uint16_t kAngularDegree = 9102;

// Geographic systems taken as one (they differ by well under a metre over Japan): JGD2011,
// what the program writes, JGD2000 and WGS 84; with their datums for a user-defined system.
inline constexpr uint16_t kEpsgJgd2011 = 6668;
inline constexpr uint16_t kEpsgJgd2000 = 4612;
inline constexpr uint16_t kEpsgWgs84 = 4326;
inline constexpr uint16_t kDatumJgd2011 = 1128;
inline constexpr uint16_t kDatumJgd2000 = 6612;
inline constexpr uint16_t kDatumWgs84 = 6326;

// The no-data value written: below every height of the earth, and GSI's own for "no data".
inline constexpr float kGeoTiffNoData = -9999.0f;
