#pragma once

#include <string>
#include <string_view>

// The product a DEM tile belongs to, as the download service names it, so that a grid can tell
// which downloads made it. The downloads name their product in every file name
// ("FG-GML-5238-74-00-DEM5A-20161001.xml", "FG-GML-5238-74-DEM10B.zip"): DEM1A (1 m types),
// DEM5A, DEM5B, DEM5C (5 m types), DEM10A, DEM10B (10 m types).
//
// The name is the last of these that source (a file, or an archive and its member, the
// member last) holds as a word of its own (not followed by a letter or digit) and whose
// resolution is that of type (DemTileSize.h): a renamed file or one whose name disagrees with
// its content falls back on the type's resolution, "1m DEM", "5m DEM" or "10m DEM", and a
// tile of no known type is "DEM". So a grid has at most ten product names, however many
// tiles it joins.
std::string DemProductName(std::string_view source, std::string_view type);
