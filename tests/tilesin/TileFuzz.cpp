// Fuzz target for the elevation tile reader: any bytes are read as one tile of a set, then
// placed in the set's grid, as a load does. Whatever the input, a refusal says why; a tile
// read holds heights within 100 km or the no-data marker, and its grid is a sound one.

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "GridChecks.h"
#include "TerrainGrid.h"
#include "TileHeights.h"
#include "TileMosaic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() > kMaxTileBytes) return 0;
    std::vector<float> heights(kTilePoints, std::nanf(""));
    const Fault fault = ReadTileHeights(bytes, heights.data());
    if (fault) {
        Require(!fault.text.empty(), "a fault without words");
        return 0;
    }
    for (const float h : heights) {
        Require(h == kDataGapKm || std::fabs(h) <= 100.0f, "a height beyond 100 km, or unset");
    }
    Result<TileMosaic> mosaic = TileMosaic::Plan({{{15, 29000, 12900}, "fuzz.png", {}}});
    Require(mosaic.Ok(), "a single tile refused");
    SetGridBlockSource(&kPoisonedBlocks);
    Result<TerrainGrid> grid = mosaic->MakeGrid();
    SetGridBlockSource(nullptr);
    if (!grid) return 0;
    mosaic->Place(0, heights.data(), grid.Value());
    mosaic->Finish(grid.Value(), false);
    RequireSoundGrid(grid.Value());
    return 0;
}
