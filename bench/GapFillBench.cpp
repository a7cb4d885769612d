// What filling the gaps of a DEM load costs: a 10 x 10 mosaic of one DEM5A tile (2250 x 1500
// points, 100 documents) loaded with its gaps kept, which is the load without any filling, and
// with them filled; the fill alone; the one scan a grid without gaps goes through; and the fill
// of grids of 12 million points made to cost: one gap of the whole grid inside a ring of land,
// and a comb of one-point columns (bench/gap-timing.sh times whole loads of such grids against
// the same grid without a gap). The tile is
// the committed river tile (the real tile's river and its banks, the rest of the ground flat),
// or the whole downloaded tile named by TARNQUIL_DEM_TILE
// (FG-GML-5238-74-00-DEM5A-20161001.xml). The documents are written to the temporary
// directory once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemDocument.h"
#include "HeightGaps.h"
#include "TerrainGrid.h"
#include "TerrainInput.h"
#include "ZipArchive.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TileDocument() {
    if (const char* whole = std::getenv("TARNQUIL_DEM_TILE")) return ReadFile(whole);
    std::string document;
    WalkZipArchive(ReadFile(std::string(GSI_BENCH_DATA) + "/FG-GML-5238-74-00-DEM5A-river.zip"),
                   UnpackLimits{},
                   [&](ZipMember& member) { return member.ReadRest(document, 64 << 20); });
    return document;
}

// The 100 documents of the mosaic: the tile under each mesh code of the 2nd mesh 5238-74.
const std::vector<std::string>& Mosaic() {
    static const std::vector<std::string> paths = [] {
        const std::string tile = TileDocument();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / "tarnquil-bench-mosaic";
        std::filesystem::create_directories(folder);
        std::vector<std::string> files;
        for (int k = 0; k < 100; ++k) {
            const std::string code = "523874" + std::to_string(k / 10) + std::to_string(k % 10);
            std::string text = tile;
            for (std::size_t at = text.find("52387400"); at != std::string::npos;
                 at = text.find("52387400", at + 8)) {
                text.replace(at, 8, code);
            }
            const std::string file = (folder / ("FG-GML-" + code + "-DEM5A.xml")).string();
            std::ofstream(file, std::ios::binary) << text;
            files.push_back(file);
        }
        return files;
    }();
    return paths;
}

void Load(benchmark::State& state, bool keepGaps) {
    LoadOptions options;
    options.keepGaps = keepGaps;
    for (auto _ : state) {
        const Result<TerrainGrid> grid = LoadTerrainInputs(Mosaic(), options);
        if (!grid || grid->cols != 2250 || grid->rows != 1500) {
            state.SkipWithError("the mosaic did not load");
            break;
        }
    }
}

void LoadMosaicKeepingGaps(benchmark::State& state) {
    Load(state, true);
}
BENCHMARK(LoadMosaicKeepingGaps)->Unit(benchmark::kMillisecond);

void LoadMosaicFillingGaps(benchmark::State& state) {
    Load(state, false);
}
BENCHMARK(LoadMosaicFillingGaps)->Unit(benchmark::kMillisecond);

// The fill alone, on the joined heights of the mosaic as the readers leave them (a fresh copy
// each time, not timed).
void FillMosaicGaps(benchmark::State& state) {
    std::vector<DemTile> tiles;
    const DemDocumentResult read = ReadDemDocument(TileDocument(), tiles);
    if (read.kind != DemDocumentKind::Dem || tiles[0].heights.size() != 225 * 150) {
        state.SkipWithError("the tile did not read");
        return;
    }
    std::vector<float> joined(2250 * 1500);
    for (std::size_t r = 0; r < 1500; ++r) {
        for (std::size_t c = 0; c < 2250; ++c) {
            joined[r * 2250 + c] = tiles[0].heights[(r % 150) * 225 + c % 225];
        }
    }
    std::vector<float> heights;
    for (auto _ : state) {
        state.PauseTiming();
        heights = joined;
        state.ResumeTiming();
        FillHeightGaps(heights.data(), 2250, 1500, false);
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(FillMosaicGaps)->Unit(benchmark::kMillisecond);

// A grid of the mosaic's size without a gap: what every such load adds.
void ScanMosaicWithoutGaps(benchmark::State& state) {
    std::vector<float> heights(2250 * 1500);
    for (std::size_t k = 0; k < heights.size(); ++k) {
        heights[k] = k % 7 == 0 ? kNoHeightKm : 0.001f * static_cast<float>(k % 3000);
    }
    for (auto _ : state) {
        FillHeightGaps(heights.data(), 2250, 1500, false);
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(ScanMosaicWithoutGaps)->Unit(benchmark::kMillisecond);

// A grid of 4000 x 3000 points, a copy made fresh for each fill (not timed): ring, a gap of
// the whole grid inside a ring of land rising across it; comb, columns of no data one point
// wide between columns of land, joined along the second row; plain, all land.
std::vector<float> HostileGrid(const std::string& kind) {
    constexpr int32_t kCols = 4000;
    constexpr int32_t kRows = 3000;
    std::vector<float> heights(static_cast<std::size_t>(kCols) * kRows);
    for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < kCols; ++c) {
            const bool ring = r == 0 || c == 0 || r + 1 == kRows || c + 1 == kCols;
            const bool land = kind == "plain" || ring || (kind == "comb" && c % 2 == 0 && r > 1);
            heights[static_cast<std::size_t>(r) * kCols + c] =
                land ? 0.01f + 0.00002f * static_cast<float>(c + r) : kDataGapKm;
        }
    }
    return heights;
}

void FillHostileGrid(benchmark::State& state, const std::string& kind) {
    const std::vector<float> grid = HostileGrid(kind);
    std::vector<float> heights;
    for (auto _ : state) {
        state.PauseTiming();
        heights = grid;
        state.ResumeTiming();
        FillHeightGaps(heights.data(), 4000, 3000, false);
        benchmark::DoNotOptimize(heights.data());
    }
}

void FillRingAroundTheWholeGrid(benchmark::State& state) {
    FillHostileGrid(state, "ring");
}
BENCHMARK(FillRingAroundTheWholeGrid)->Unit(benchmark::kMillisecond);

void FillCombOfOnePointColumns(benchmark::State& state) {
    FillHostileGrid(state, "comb");
}
BENCHMARK(FillCombOfOnePointColumns)->Unit(benchmark::kMillisecond);

}  // namespace
