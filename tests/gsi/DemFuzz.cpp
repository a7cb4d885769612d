// Fuzz target for the DEM reader: any bytes are read as an input (an FG-GML document or a zip
// archive of them), and what was read is joined into the grid and given its normals. Whatever
// the input, a refusal leaves no tiles, and the grid is consistent and free of NaN and infinity.
// A document's head, read alone, says what the whole read says of its first DEM.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "DemDocument.h"
#include "DemInputs.h"
#include "GridChecks.h"
#include "TerrainGrid.h"
#include "TileJoin.h"

namespace {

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
    std::vector<DemTile> whole;
    const DemDocumentResult document = ReadDemDocument(bytes, whole);
    const DemHead head = ReadDemHead(bytes, true);
    if (document.kind == DemDocumentKind::Dem && head.kind == DemDocumentKind::Dem) {
        const DemTile& first = whole.front();
        Require(head.tile.type == first.type && head.tile.meshCode == first.meshCode &&
                    head.tile.cols == first.cols && head.tile.rows == first.rows,
                "the head and the whole read disagree");
    }
    Require(!head.needsMore, "a whole document needs more");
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
    RequireSoundGrid();
    ReleaseGrid();
    return 0;
}
