// Fuzz target for the GeoTIFF reader: any bytes are read as a load reads a GeoTIFF (its head,
// then its pixels into a grid of its own). Whatever the input, a refusal says why; a raster
// read is a sound grid, free of NaN and infinity in every point a model takes; and a grid
// read, written again by the encoder and read back, is the same grid, float for float.

#include <cstdint>
#include <string>
#include <string_view>

#include "GeoTiffFile.h"
#include "GeoTiffWriter.h"
#include "GridChecks.h"
#include "RasterJoin.h"
#include "TerrainGrid.h"

namespace {

// The grid of bytes as a load of it alone makes it, or the fault.
Result<TerrainGrid> Load(std::string_view bytes) {
    TiffBytes held;
    held.held = bytes;
    held.size = bytes.size();
    const Result<GeoTiffHead> head = ReadGeoTiffHead(held);
    if (!head) return head.Failure();
    Require(head->cols >= 1 && head->rows >= 1, "a head without pixels");
    Result<RasterJoin> join = RasterJoin::Plan({head.Value()}, {"fuzz.tif"});
    if (!join) return join.Failure();
    SetGridBlockSource(&kPoisonedBlocks);
    Result<TerrainGrid> grid = join->MakeGrid();
    SetGridBlockSource(nullptr);
    if (!grid) return grid;
    Require(grid->cols == head->cols && grid->rows == head->rows, "a grid of another size");
    if (Fault fault = ReadGeoTiffHeights(held, head.Value(), grid.Value(), 0, 0, nullptr))
        return fault;
    return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Result<TerrainGrid> grid = Load(bytes);
    if (!grid) {
        Require(!grid.Failure().text.empty(), "a fault without words");
        return 0;
    }
    RequireSoundGrid(grid.Value());
    // Small grids only: the encoder's DEFLATE is not what is being fuzzed.
    if (grid->PointCount() > (std::size_t{1} << 16)) return 0;
    std::string written;
    {
        OutputBuffer out(written);
        Require(!WriteGeoTiff(out, grid.Value()), "a grid read cannot be written");
        Require(out.Flush(), "the encoder's buffer failed");
    }
    const Result<TerrainGrid> again = Load(written);
    Require(again.Ok(), "a written grid cannot be read");
    Require(again->cols == grid->cols && again->rows == grid->rows, "written at another size");
    Require(again->bounds.west == grid->bounds.west && again->bounds.east == grid->bounds.east &&
                again->bounds.north == grid->bounds.north &&
                again->bounds.south == grid->bounds.south,
            "written at another place");
    for (std::size_t k = 0; k < grid->PointCount(); ++k)
        Require(again->heights[k] == grid->heights[k], "written with another height");
    return 0;
}
