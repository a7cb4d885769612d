// The binary model encoders on the largest grid, 999 x 999 generated points loaded and given
// normals as the converter does, written at 999 x 999 to memory, each against appending its
// own output's bytes to memory: how far encoding is from a plain copy of what it produces.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ElevationReader.h"
#include "GlbWriter.h"
#include "MeshGenerator.h"
#include "OutputBuffer.h"
#include "StlWriter.h"
#include "SurfaceNormals.h"
#include "TerrainGrid.h"

namespace {

// Loads a generated coastal sheet once for every benchmark.
void LoadLargestGrid() {
    if (terrainGrid.loaded != 0) return;
    MeshOptions mesh;
    mesh.cols = 999;
    mesh.rows = 999;
    mesh.coast = true;
    const std::string path = "/tmp/model-bench-" + std::to_string(::getpid()) + ".mem";
    if (!WriteMeshFile(path, mesh)) std::abort();
    terrainGrid.loaded = LoadElevationFile(path);
    std::remove(path.c_str());
    if (terrainGrid.loaded == 0) std::abort();
    ComputeSurfaceNormals();
}

OutputOptions Largest() {
    OutputOptions options;
    options.outCols = 999;
    options.outRows = 999;
    options.writeNormals = true;
    options.writeTexCoords = true;
    return options;
}

template <typename Encode>
void Encoder(benchmark::State& state, Encode encode) {
    LoadLargestGrid();
    // One untimed run first: the string then holds room for the whole output, so the timed
    // runs measure the encoding and a copy into memory that is already there.
    std::string bytes;
    {
        OutputBuffer out(bytes);
        encode(out);
        out.Flush();
    }
    for (auto _ : state) {
        bytes.clear();
        OutputBuffer out(bytes);
        encode(out);
        out.Flush();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Appending size bytes to memory in the buffer's chunks: the floor under any encoder.
void Copy(benchmark::State& state, std::size_t size) {
    const std::string chunk(OutputBuffer::kCapacity, 'x');
    std::string bytes;
    bytes.reserve(size);
    for (auto _ : state) {
        bytes.clear();
        OutputBuffer out(bytes);
        for (std::size_t done = 0; done < size; done += chunk.size()) {
            out.Append(std::string_view(chunk).substr(0, std::min(chunk.size(), size - done)));
        }
        out.Flush();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void GlbEncoder(benchmark::State& state) {
    Encoder(state, [](OutputBuffer& out) { WriteGlbDocument(out, Largest(), ""); });
}
BENCHMARK(GlbEncoder)->Unit(benchmark::kMillisecond);

void GlbSizedCopy(benchmark::State& state) {
    // 999 x 999 vertices of 32 bytes, 2 x 998 x 998 triangles of three 32-bit indices.
    Copy(state, 20 + 8 + 2000 + 999 * 999 * 32 + 2 * 998 * 998 * 12);
}
BENCHMARK(GlbSizedCopy)->Unit(benchmark::kMillisecond);

void StlEncoder(benchmark::State& state) {
    Encoder(state, [](OutputBuffer& out) { WriteStlDocument(out, Largest(), PrintOptions{}); });
}
BENCHMARK(StlEncoder)->Unit(benchmark::kMillisecond);

void StlSizedCopy(benchmark::State& state) {
    Copy(state, 84 + 50 * (2 * 998 * 998 + 3 * 4 * 998));
}
BENCHMARK(StlSizedCopy)->Unit(benchmark::kMillisecond);

}  // namespace
