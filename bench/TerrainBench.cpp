// Loading a 999 x 999 sheet (about 5 MB) against merely reading its bytes, and the normal
// pass over the loaded grid. The sheet is generated into the temporary directory once.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ElevationReader.h"
#include "MeshGenerator.h"
#include "SurfaceNormals.h"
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

// The memory floor of a load: taking the zero-filled block and storing every record once,
// 32 MB against the file's 5 MB, with nothing read or parsed.
void FillBlockOnly(benchmark::State& state) {
    const GridVertex filler{1, 2, 3, 0, 1, 0, 0.5f, 0.5f};
    for (auto _ : state) {
        AllocateGrid(999, 999);
        GridVertex* v = terrainGrid.vertices;
        for (int r = 0; r < 999 * 999; ++r) v[r] = filler;
        benchmark::DoNotOptimize(terrainGrid.vertices);
        benchmark::ClobberMemory();
    }
    ReleaseGrid();
}
BENCHMARK(FillBlockOnly)->Unit(benchmark::kMillisecond);

void LoadLargestSheet(benchmark::State& state) {
    const std::string& path = LargestSheet();
    for (auto _ : state) {
        const int result = LoadElevationFile(path);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(terrainGrid.vertices);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    ReleaseGrid();
}
BENCHMARK(LoadLargestSheet)->Unit(benchmark::kMillisecond);

void LoadDecimalSheet(benchmark::State& state) {
    const std::string& path = DecimalSheet();
    for (auto _ : state) {
        const int result = LoadElevationFile(path);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(terrainGrid.vertices);
    }
    ReleaseGrid();
}
BENCHMARK(LoadDecimalSheet)->Unit(benchmark::kMillisecond);

void NormalsOfLargestSheet(benchmark::State& state) {
    if (LoadElevationFile(LargestSheet()) == 0) {
        state.SkipWithError("sheet did not load");
        return;
    }
    for (auto _ : state) {
        ComputeSurfaceNormals();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 998 * 998);
    ReleaseGrid();
}
BENCHMARK(NormalsOfLargestSheet)->Unit(benchmark::kMillisecond);

}  // namespace
