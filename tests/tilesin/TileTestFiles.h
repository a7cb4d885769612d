#pragma once

#include <string>
#include <vector>

#include "TileName.h"

// Elevation tiles made at test time from a surface, as GSI serves them: each pixel the height
// at its centre on the Web Mercator lattice, in hundredths of a metre.

// A surface: the height in metres at a latitude and longitude in degrees; NaN for no data.
using Surface = double (*)(double latitude, double longitude);

// The latitude and longitude, degrees, of the centre of pixel (column, row) of tile key
// (0..255 each; fractions and values beyond a tile give the places between and around).
double PixelLatitude(const TileKey& key, double row);
double PixelLongitude(const TileKey& key, double column);

// The 256 x 256 heights of tile key, row by row from the north, in metres rounded to
// hundredths (NaN kept).
std::vector<double> TileMetres(const TileKey& key, Surface surface);

// The tile of metres (256 x 256, NaN for no data) as a PNG, 8-bit RGB as GSI's are; with
// alpha, RGBA, fully opaque.
std::string PngTile(const std::vector<double>& metres, bool alpha = false);

// The tile of metres as text: 256 lines of 256 heights with two decimals (a whole number
// without them, as GSI writes some), "e" for no data, lines ending in LF.
std::string TextTile(const std::vector<double>& metres);

// The tile key at a latitude and longitude (degrees) at zoom.
TileKey TileAt(int zoom, double latitude, double longitude);
