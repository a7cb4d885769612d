// Fuzz target for the DEM reader: any bytes are read as an input (an FG-GML document or a zip
// archive of them), and what was read is joined into the grid and given its normals. Whatever
// the input, a refusal leaves no tiles, and the grid is consistent and free of NaN and infinity.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "DemInputs.h"
#include "SurfaceNormals.h"
#include "TerrainGrid.h"
#include "TileJoin.h"

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "DEM fuzz: %s\n", what);
    std::abort();
}

// Grids beyond a few million points take the same paths as small ones but cost a fuzzing run
// far more; their blocks are refused, which takes the "not enough memory" path instead.
void* TakeSmallBlock(std::size_t bytes) {
    return bytes <= (std::size_t{64} << 20) ? std::calloc(1, bytes) : nullptr;
}
void GiveBlock(void* block) {
    std::free(block);
}
const GridBlockSource kSmallBlocks{TakeSmallBlock, GiveBlock};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<DemTile> tiles;
    const std::string fault = CollectDemTiles(bytes, tiles);
    if (!fault.empty()) {
        Require(tiles.empty(), "refused but tiles kept");
        return 0;
    }
    Require(!tiles.empty(), "accepted without a tile");
    for (const DemTile& tile : tiles) {
        Require(tile.cols >= 1 && tile.rows >= 1, "empty tile");
        Require(tile.start >= 0 && tile.start + static_cast<int64_t>(tile.heights.size()) <=
                                       int64_t{tile.cols} * tile.rows,
                "heights beyond the tile");
        for (float h : tile.heights) Require(std::isfinite(h), "height not finite");
    }
    ReleaseGrid();
    terrainGrid = TerrainGrid{};
    SetGridBlockSource(&kSmallBlocks);
    const std::string joinFault = JoinDemTiles(tiles);
    SetGridBlockSource(nullptr);
    if (!joinFault.empty()) {
        ReleaseGrid();
        return 0;
    }
    Require(terrainGrid.vertices != nullptr, "joined without a block");
    Require(std::isfinite(terrainGrid.cellSizeX) && std::isfinite(terrainGrid.cellSizeY) &&
                std::isfinite(terrainGrid.halfWidth) && std::isfinite(terrainGrid.halfDepth),
            "spacing not finite");
    ComputeSurfaceNormals();
    const std::size_t used = static_cast<std::size_t>(terrainGrid.cols) * terrainGrid.rows;
    const auto* values = reinterpret_cast<const float*>(terrainGrid.vertices);
    for (std::size_t k = 0; k < used * 8; ++k)
        Require(std::isfinite(values[k]), "NaN or infinity in the grid");
    for (std::size_t r = 0; r < used; ++r) {
        const GridVertex& v = terrainGrid.vertices[r];
        const double length =
            std::sqrt(double(v.nx) * v.nx + double(v.ny) * v.ny + double(v.nz) * v.nz);
        Require(std::fabs(length - 1.0) < 1e-5, "normal not of unit length");
    }
    ReleaseGrid();
    return 0;
}
