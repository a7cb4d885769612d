#pragma once

#include <string>
#include <vector>

#include "Fault.h"
#include "Progress.h"
#include "TerrainGrid.h"

// Loading any input into a grid: the one entry both fronts' conversions go through.

// How a load treats what it reads.
struct LoadOptions {
    // DEM points without data (inland water without a height, gaps in the survey) keep no
    // height, as the sea has none, instead of being filled from the ground around them.
    bool keepGaps = false;
    // The threads several DEM inputs are read on at once (their tiles still placed in the
    // order given, so the grid is the same on any number): 0 for every processor the process
    // may use (WorkerCount), 1 for the calling thread alone.
    int workers = 0;
};

// Loads paths into one new grid. Each input is opened once and its kind told by its content
// (InputFamilies.h): 基盤地図情報 DEM inputs (FG-GML documents and zip archives of them, any
// number) are joined into one grid, so are GeoTIFFs, and so are elevation tiles (folders and
// zips of them, or tiles one by one); anything else is read by the elevation mesh reader,
// which takes a single file only. Pipes and devices (/dev/stdin) are read once, front to back,
// like files. On success the grid is usable, its sourcePath is the first path and its inputs
// name every path with the kind it was found to be. Otherwise the fault says why and names
// the input at fault in its path (empty when the fault lies in joining several): "cannot
// open: ..." (the system's reason), what the mesh reader found ("header rejected", "file ends
// before its last row", "not enough memory", ...) or what the other readers refused. Points
// of a DEM grid or a tile set without data are filled, or with options.keepGaps kept without
// a height, as JoinDemTiles says; options do not touch a mesh file. With progress, the load
// reports as it reads (the bytes of each input, a DEM's XML, a mesh file's rows, the tiles;
// each input's part of the whole by its size) and stops as soon as progress asks it to: it
// then returns Cancelled ("cancelled", no path) and nothing else.
Result<TerrainGrid> LoadTerrainInputs(const std::vector<std::string>& paths,
                                      const LoadOptions& options = {},
                                      Progress* progress = nullptr);
