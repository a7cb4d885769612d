#pragma once

#include <cstdint>
#include <vector>

#include "TerrainGrid.h"

// The top view of the preview: the whole grid seen from straight above as a shaded-relief map,
// drawn in software so that it needs nothing of the graphics system.

// A picture: width x height pixels, three bytes (r, g, b) each, row by row from the top.
struct ReliefPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// The largest picture size within maxWidth x maxHeight pixels (each at least 1) with the shape
// of grid's ground: cols x cellSizeX metres across, rows x cellSizeY down (the points' counts
// when the spacing is zero). Each side is at least 1.
void ReliefSize(const TerrainGrid& grid, int32_t maxWidth, int32_t maxHeight, int32_t& width,
                int32_t& height);

// grid as a picture of width x height pixels, north up and east to the right: each pixel shows
// the grid point nearest its centre (column floor((x + 0.5) cols / width), row likewise), in
// the default layer tints of its height over the grid's land heights, shaded by a light from
// the north-west 45 degrees above the horizon (slopes from the points of the neighbouring
// pixels, twice as steep, so that gentle land shows); the sea in the ramp's sea colour and
// points without data (TerrainGrid::WithoutData) in kWithoutDataColour, unshaded. A grid without
// heights, or a size below 1, gives an empty picture. Throws std::bad_alloc when the picture cannot
// be had.
ReliefPicture ShadedRelief(const TerrainGrid& grid, int32_t width, int32_t height);
