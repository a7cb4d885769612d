// Loading a 999 x 999 sheet (about 5 MB) against merely reading its bytes, and making every
// point of the loaded grid as a model takes it (position, normal, texture coordinates). The
// sheet is generated into the temporary directory once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ElevationReader.h"
#include "MeshGenerator.h"
#include "PrepareMesh.h"
#include "TerrainGrid.h"

namespace {

const std::string& LargestSheet() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "tarnquil-bench-999x999.mem").string();
        MeshOptions options;
        options.cols = 999;
        options.rows = 999;
        options.coast = true;
        if (!WriteMeshFile(file, options)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return path;
}

// The same sheet with every height that has a leading blank written as a decimal ("1234."
// for " 1234"): same values, but each goes through the general number path. Measures what
// the reader's fast path for plain integer fields is worth.
const std::string& DecimalSheet() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "tarnquil-bench-999x999-decimal.mem")
                .string();
        std::FILE* in = std::fopen(LargestSheet().c_str(), "rb");
        std::string text(std::filesystem::file_size(LargestSheet()), '\0');
        const std::size_t got = in ? std::fread(text.data(), 1, text.size(), in) : 0;
        if (in) std::fclose(in);
        text.resize(got);
        std::size_t line = text.find("\r\n") + 2;  // data lines follow the header
        while (line < text.size()) {
            const std::size_t end = text.find("\r\n", line);
            for (std::size_t f = line + 9; f + 5 <= end; f += 5) {
                if (text[f] != ' ') continue;
                for (std::size_t k = 0; k < 4; ++k) text[f + k] = text[f + k + 1];
                text[f + 4] = '.';
            }
            line = end + 2;
        }
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out) {
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

// The floor: the file's bytes read into memory that is already there.
void ReadFileBytes(benchmark::State& state) {
    const std::string& path = LargestSheet();
    std::vector<char> buffer(std::filesystem::file_size(path) + 1);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(got);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(buffer.size() - 1));
}
BENCHMARK(ReadFileBytes)->Unit(benchmark::kMillisecond);

// The memory floor of a load: taking a fresh block and storing every height once, 4 MB
// against the file's 5 MB, with nothing read or parsed.
void FillBlockOnly(benchmark::State& state) {
    for (auto _ : state) {
        TerrainGrid grid = MakeGrid(999, 999);
        float* heights = grid.heights.get();
        if (!heights) {
            state.SkipWithError("no memory for the grid");
            break;
        }
        for (std::size_t k = 0; k < grid.PointCount(); ++k) heights[k] = 0.125f;
        benchmark::DoNotOptimize(heights);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FillBlockOnly)->Unit(benchmark::kMillisecond);

// Loads the sheet at path over and over; each grid goes back before the next load, as when a
// user opens one file after another.
void Load(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const Result<TerrainGrid> grid = LoadElevationFile(path);
        if (!grid) {
            state.SkipWithError("sheet did not load");
            break;
        }
        benchmark::DoNotOptimize(grid->heights.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void LoadLargestSheet(benchmark::State& state) {
    Load(state, LargestSheet());
}
BENCHMARK(LoadLargestSheet)->Unit(benchmark::kMillisecond);

void LoadDecimalSheet(benchmark::State& state) {
    Load(state, DecimalSheet());
}
BENCHMARK(LoadDecimalSheet)->Unit(benchmark::kMillisecond);

// Every point of the loaded sheet as a model takes it: the most any output can ask for.
void PointsOfLargestSheet(benchmark::State& state) {
    const Result<TerrainGrid> grid = LoadElevationFile(LargestSheet());
    if (!grid) {
        state.SkipWithError("sheet did not load");
        return;
    }
    std::vector<GridVertex> points(grid->PointCount());
    for (auto _ : state) {
        GridVertex* point = points.data();
        for (int32_t j = 0; j < grid->rows; ++j) {
            for (int32_t i = 0; i < grid->cols; ++i) *point++ = GridPoint(grid.Value(), j, i);
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(grid->PointCount()));
}
BENCHMARK(PointsOfLargestSheet)->Unit(benchmark::kMillisecond);

}  // namespace
