// Fuzz target for the DEM reader: any bytes are read as an input (an FG-GML document or a zip
// archive of them), and what was read is joined into a grid. Whatever the input, a refusal
// leaves no tiles, a join either fails with a fault that says why or returns a grid that is
// consistent, sets every cell, holds no height beyond the tiles' own (the gaps are filled
// between their banks) and is free of NaN and infinity in every point a model takes.
// A document's head, read alone, says what the whole read says of its first DEM.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "DemDocument.h"
#include "DemInputs.h"
#include "GridChecks.h"
#include "TerrainGrid.h"
#include "TileJoin.h"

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
    const Fault fault = CollectDemTiles(bytes, tiles);
    if (fault) {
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
    SetGridBlockSource(&kPoisonedBlocks);
    const Result<TerrainGrid> grid = JoinDemTiles(tiles);
    SetGridBlockSource(nullptr);
    if (!grid) {
        Require(grid.Failure().Failed() && !grid.Failure().text.empty(), "a fault without words");
        return 0;
    }
    Require(grid->rowWithoutData.empty(), "a join marked rows without data");
    RequireSoundGrid(grid.Value());
    // Every height of the grid is a tile's or filled between the heights beside its gap: none
    // lies beyond the tiles' own.
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    for (const DemTile& tile : tiles) {
        for (const float h : tile.heights) {
            if (h == kNoHeightKm || h == kWaterGapKm || h == kDataGapKm) continue;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    for (std::size_t k = 0; k < grid->PointCount(); ++k) {
        const float h = grid->heights[k];
        Require(h == kNoHeightKm || (h >= lowest && h <= highest), "a height beyond every tile's");
    }

    // The two passes the loader makes (heads, then each document into its place) give the
    // grid the tiles held at once give.
    std::vector<DemTile> heads;
    Require(!SurveyDemInput(bytes, true, {}, heads), "read whole but its heads refused");
    Result<TileJoin> join = TileJoin::Plan(heads);
    Require(join.Ok(), "joined whole but its plan refused");
    SetGridBlockSource(&kPoisonedBlocks);
    Result<TerrainGrid> placed = join->MakeGrid();
    SetGridBlockSource(nullptr);
    Require(placed.Ok(), "no grid for the plan");
    const Fault read =
        ReadDemInput(bytes, {}, [&](DemTile& tile) { return join->Place(placed.Value(), tile); });
    Require(!read, "joined whole but not in two passes");
    join->Finish(placed.Value(), false);
    Require(placed->cols == grid->cols && placed->rows == grid->rows, "the passes' grid differs");
    for (std::size_t k = 0; k < grid->PointCount(); ++k) {
        Require(placed->heights[k] == grid->heights[k] ||
                    (std::isnan(placed->heights[k]) && std::isnan(grid->heights[k])),
                "the passes' heights differ");
    }
    return 0;
}
