#pragma once

#include <memory>
#include <string_view>

#include "FamilyLoad.h"

// The GeoTIFF family: one-band elevation rasters in geographic degrees, any number of one
// pixel size joined into one grid (RasterJoin.h).

// "GeoTIFF" for a TIFF (ContentKindOf), else empty.
std::string_view IdentifyGeoTiff(const InputHead& head);

// A load of GeoTIFFs in two passes, as a DEM load's: pass one (Take) reads each file's first
// directory (a pipe's bytes are read whole, at most kMaxInputBytes, and held for pass two);
// pass two (Finish) makes the joined grid and reads each file's pixels into their place,
// through the handle pass one was given (beyond kMaxHeldInputs, the earliest are closed and
// opened again). Pixels without data stay without a height, as the sea: a raster's no-data
// value is the file's own word, which the load does not second-guess by filling. Faults: the
// reader's (GeoTiffFile.h), naming the file; the join's (RasterJoin.h); a regular file larger
// than kMaxInputBytes (TooLarge).
std::unique_ptr<FamilyLoad> StartGeoTiffLoad(const LoadOptions& options);

// The part of a GeoTIFF load's progress that pass one takes: the directories only, unless
// pipes are read whole.
inline constexpr double kGeoTiffSurveyShare = 0.05;
