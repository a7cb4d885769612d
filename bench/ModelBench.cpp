// The binary model encoders on the largest mesh: 999 x 999 generated points loaded as the
// converter loads them and prepared once at 999 x 999 (PrepareMesh alone is timed apart),
// encoded to memory, each against appending its own output's bytes to memory: how far
// encoding is from a plain copy of what it produces.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "ElevationReader.h"
#include "GlbWriter.h"
#include "MeshGenerator.h"
#include "OutputBuffer.h"
#include "PrepareMesh.h"
#include "StlWriter.h"
#include "TerrainGrid.h"

namespace {

OutputOptions Largest() {
    OutputOptions options;
    options.outCols = 999;
    options.outRows = 999;
    options.writeNormals = true;
    options.writeTexCoords = true;
    return options;
}

// A generated coastal sheet, loaded once for every benchmark, and its mesh.
struct Largest999 {
    Largest999() {
        MeshOptions sheet;
        sheet.cols = 999;
        sheet.rows = 999;
        sheet.coast = true;
        const std::string path = "/tmp/model-bench-" + std::to_string(::getpid()) + ".mem";
        if (!WriteMeshFile(path, sheet)) std::abort();
        Result<TerrainGrid> loaded = LoadElevationFile(path);
        std::remove(path.c_str());
        if (!loaded) std::abort();
        grid = std::move(loaded.Value());
        mesh = PrepareMesh(grid, Largest());
    }

    TerrainGrid grid;
    PreparedMesh mesh;
};

const Largest999& TheLargest() {
    static Largest999 largest;
    return largest;
}

template <typename Encode>
void Encoder(benchmark::State& state, Encode encode) {
    TheLargest();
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
    Encoder(state, [](OutputBuffer& out) {
        WriteGlbDocument(out, TheLargest().mesh, Largest(), nullptr);
    });
}
BENCHMARK(GlbEncoder)->Unit(benchmark::kMillisecond);

void GlbSizedCopy(benchmark::State& state) {
    // 999 x 999 vertices of 32 bytes, 2 x 998 x 998 triangles of three 32-bit indices.
    Copy(state, 20 + 8 + 2000 + 999 * 999 * 32 + 2 * 998 * 998 * 12);
}
BENCHMARK(GlbSizedCopy)->Unit(benchmark::kMillisecond);

void StlEncoder(benchmark::State& state) {
    Encoder(state,
            [](OutputBuffer& out) { WriteStlDocument(out, TheLargest().mesh, PrintOptions{}); });
}
BENCHMARK(StlEncoder)->Unit(benchmark::kMillisecond);

void StlSizedCopy(benchmark::State& state) {
    Copy(state, 84 + 50 * (2 * 998 * 998 + 3 * 4 * 998));
}
BENCHMARK(StlSizedCopy)->Unit(benchmark::kMillisecond);

// Preparing the mesh both encoders are given: sampling and the normals of the sampled points.
// What a whole write costs on top of the encoder.
void PrepareLargest(benchmark::State& state) {
    const TerrainGrid& grid = TheLargest().grid;
    for (auto _ : state) {
        PreparedMesh mesh = PrepareMesh(grid, Largest());
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(PrepareLargest)->Unit(benchmark::kMillisecond);

}  // namespace
