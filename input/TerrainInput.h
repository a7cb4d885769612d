#pragma once

#include <string>
#include <vector>

// Loading any input into terrainGrid: the one entry both fronts call.

// Why a load failed: the input at fault (empty when the fault lies in joining several) and
// the reason, for the user. Both are empty after a success.
struct InputFault {
    std::string path;
    std::string reason;
};

// Loads paths into terrainGrid as one grid. Each file's kind is told by its content: 基盤地図情報
// DEM inputs (FG-GML documents and zip archives of them, any number) are joined into one grid;
// anything else is read by the elevation mesh reader, which takes a single file only. A file
// that is not a regular file (a pipe, a device) goes to the mesh reader unread. The wait
// cursor shows meanwhile. On success sets loaded to -1 and sourcePath to the first path and
// returns an empty fault; the surface normals are left to the caller. Otherwise loaded is 0,
// sourcePath empty, and the fault says why: "cannot open: ..." (the system's reason), what the
// mesh reader found ("header rejected", "file ends before its last row", "not enough memory",
// ...) or what the DEM reader refused.
InputFault LoadTerrainInputs(const std::vector<std::string>& paths);
