// What the preview window computes as the user works, on the 2250 x 1500 DEM5A mosaic of a
// whole 2nd mesh: the shaded-relief top view at the window's picture size, the figures
// (EstimateModel, which prepares the mesh and sizes every format), the drawn mesh of the 3D
// view, and preparing the mesh alone for comparison. The 3D view's drawing itself is timed by
// bench_preview_draw (PreviewDrawBench.cpp) under an X display.

#include <benchmark/benchmark.h>

#include <cstring>

#include "Conversion.h"
#include "DemMosaic.h"
#include "PrepareMesh.h"
#include "ShadedRelief.h"
#include "ViewMesh.h"

namespace {

ModelRequest Request(int32_t size) {
    ModelRequest request;
    request.options.outCols = size;
    request.options.outRows = size;
    return request;
}

// The top view: the picture at the window's size, the longer side 640 pixels.
void TopViewPicture(benchmark::State& state) {
    const TerrainGrid& grid = BenchMosaicGrid();
    int32_t width = 0, height = 0;
    ReliefSize(grid, 640, 640, width, height);
    for (auto _ : state) {
        const ReliefPicture picture = ShadedRelief(grid, width, height);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    state.counters["pixels"] = static_cast<double>(width) * height;
}
BENCHMARK(TopViewPicture)->Unit(benchmark::kMillisecond);

// The figures for an output size; against preparing the mesh alone.
void Figures(benchmark::State& state) {
    const ModelRequest request = Request(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const Result<ModelEstimate> estimate = EstimateModel(BenchMosaicGrid(), request);
        benchmark::DoNotOptimize(estimate.Value().vrmlBytes);
    }
}
BENCHMARK(Figures)->Arg(80)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void PrepareOnly(benchmark::State& state) {
    const ModelRequest request = Request(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), request.options);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(PrepareOnly)->Arg(80)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The drawn mesh, whole and at the level drawn while something moves, with the tint the
// scene works out once for its mesh.
void DrawnMesh(benchmark::State& state) {
    const ModelRequest request = Request(static_cast<int32_t>(state.range(0)));
    const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), request.options);
    const int32_t step = state.range(1) ? CoarseStep(mesh, 60000) : 1;
    const ColourRamp tint = ViewTint(mesh);
    for (auto _ : state) {
        const ViewMesh view = MakeViewMesh(mesh, request.options, false, step, tint);
        benchmark::DoNotOptimize(view.indices.data());
    }
    state.counters["step"] = step;
}
BENCHMARK(DrawnMesh)->Args({200, 0})->Args({1000, 0})->Args({1000, 1})->Unit(
    benchmark::kMillisecond);

// The facets of a detail level seen from the camera at home: every triangle of the file looked
// at once, as the view does after each move (step 3 is the detail level of the 1000 x 1000
// model in bench_preview_draw's view).
void SeenFacets(benchmark::State& state) {
    const ModelRequest request = Request(1000);
    const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), request.options);
    ViewMesh view = MakeViewMesh(mesh, request.options, false, 3);
    const std::array<double, 3> eye{0.0, 16.0, -23.0};
    for (auto _ : state) {
        ShadeAsSeenFrom(view, mesh, eye);
        benchmark::DoNotOptimize(view.normals.data());
    }
}
BENCHMARK(SeenFacets)->Unit(benchmark::kMillisecond);

}  // namespace
