#pragma once

#include <cstdint>
#include <string>

// The names by which a refusal tells the user which coordinate system a raster is in: the
// systems Japanese rasters come in, by their EPSG codes.

// "EPSG:6677, JGD2011 / Japan Plane Rectangular CS IX" for the plane rectangular systems
// (Tokyo, JGD2000, JGD2011), the UTM zones (WGS 84 north and south, Tokyo, JGD2000, JGD2011)
// and Web Mercator; another code as "EPSG:N" with citation, the file's own name for it, when
// it gave one; code 0 or 32767 (user-defined) by its citation alone, or "user-defined".
std::string ProjectedSystemName(uint16_t code, const std::string& citation);

// "EPSG:4301, Tokyo" for the common geographic systems; others as ProjectedSystemName words
// them, a user-defined one by its datum's code when the file names no other.
std::string GeographicSystemName(uint16_t code, uint16_t datum, const std::string& citation);
