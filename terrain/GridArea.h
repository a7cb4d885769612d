#pragma once

#include <cstdint>
#include <string>

#include "Fault.h"
#include "TerrainGrid.h"

// A part of a grid to convert: whole cells, chosen by their geographic corners or by rows and
// columns, and the grid of that part alone.

// The rows and columns of an area: rows firstRow .. firstRow + rows - 1 (row 0 north) and
// columns firstCol .. firstCol + cols - 1 (column 0 west) of its grid.
struct GridArea {
    int32_t firstRow = 0;
    int32_t firstCol = 0;
    int32_t rows = 0;
    int32_t cols = 0;
};

// The area of every point of grid.
GridArea WholeGrid(const TerrainGrid& grid);

// The area of grid between two opposite corners given in seconds of arc (either two, in any
// order), snapped outward to whole cells and clipped to the grid: every cell that the
// rectangle reaches into is taken. A corner within a hundredth of a cell of a cell edge lies
// on that edge, so that corners written in degrees with 7 decimals (6 for 5 m cells and
// coarser) take exactly the cells they bound. A rectangle of no size (or less than that
// hundredth) takes the cell it lies in: on the edge between two cells, the one south or east
// of it; on the grid's own edge or corner, the cell of the grid there, at all four alike.
// Refused (BadArea): a corner that is not a finite number, a grid that has no extent to
// choose from, and a rectangle that does not reach into the grid, with the grid's corners
// in degrees: "the area lies outside the grid, whose corners are 35.25,138.5 (south-west)
// and 35.333333333,138.625 (north-east)".
Result<GridArea> AreaOfSeconds(const TerrainGrid& grid, double lat1, double lon1, double lat2,
                               double lon2);

// AreaOfSeconds of two opposite corners given in degrees (latitude, longitude).
Result<GridArea> AreaOfDegrees(const TerrainGrid& grid, double lat1, double lon1, double lat2,
                               double lon2);

// The outer edges of area's cells, in seconds of arc (grid's bounds for the whole grid). area
// must lie within grid.
GeoBounds BoundsOfArea(const TerrainGrid& grid, const GridArea& area);

// The grid that a reader would make of a file holding exactly area of grid: its heights, its
// points and rows without data, its bounds (BoundsOfArea) and the spacing from its own corners,
// scaled on the same edge as grid's (SetGridSpacing); sourcePath, inputs, products and usable as
// grid's. The whole grid gives a grid equal to grid. Refused: an area that is empty or reaches
// outside grid, or a grid without heights (BadArea); NotEnoughMemory when the block cannot be had.
Result<TerrainGrid> CropGrid(const TerrainGrid& grid, const GridArea& area);

// How many points of area (which must lie within grid) have no data although they are not
// the sea (TerrainGrid::WithoutData): a look at a word of bits per 64 points.
int64_t CountWithoutData(const TerrainGrid& grid, const GridArea& area);

// seconds of arc as decimal degrees, with at most 9 decimals and no trailing zeros
// ("35.333333333", "138.5"): the form the corners are shown and given in.
std::string FormatDegrees(double seconds);
