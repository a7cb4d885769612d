// What the preview window computes as the user works, on the 2250 x 1500 DEM5A mosaic of a
// whole 2nd mesh: the shaded-relief top view at the window's picture size, the figures (the
// model's plan, which prepares the mesh, and EstimateModel, which sizes every format), the
// figures after a change of the look alone with a tolerance set (the plan finds its surfaces
// kept), the drawn mesh of the 3D view, and preparing the mesh alone for comparison. The 3D
// view's drawing itself is timed by bench_preview_draw (PreviewDrawBench.cpp) under an X
// display. TARNQUIL_BENCH_TILE names a whole DEM5A tile for real ground (DemMosaic.h).

#include <benchmark/benchmark.h>

#include <cstring>

#include "Conversion.h"
#include "DemMosaic.h"
#include "PrepareMesh.h"
#include "SettingsText.h"
#include "ShadedRelief.h"
#include "SurfaceCache.h"
#include "ViewMesh.h"

namespace {

// The size edits set to size, as the dialog hands them over.
ModelRequest Request(int32_t size) {
    ModelRequest request;
    request.sizeChosen = true;
    request.shown.outColsText = FormatOutputSize(size);
    request.shown.outRowsText = FormatOutputSize(size);
    return request;
}

OutputOptions Options(int32_t size) {
    return OptionsFromShownSettings(Request(size).shown);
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

// The figures for an output size, nothing kept from earlier ones; against preparing the mesh
// alone.
void Figures(benchmark::State& state) {
    const ModelRequest request = Request(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const Result<ModelPlan> plan = PlanModel(BenchMosaicShared(), request, FormatSet::All());
        const ModelEstimate estimate = EstimateModel(plan.Value());
        benchmark::DoNotOptimize(estimate.vrmlBytes);
    }
}
BENCHMARK(Figures)->Arg(80)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The figures after a change of the look alone (range 0: the height factor; 1: the light's
// azimuth) with a tolerance of 0.2 m over the whole mosaic, as the dialog asks for them: the
// size edits as proposed, so the glb and the solid are simplified from every point. The first
// plan, outside the timing, simplifies; every timed one finds the surfaces kept. The goal is
// 5 ms; a simplification in the loop fails the benchmark.
void FiguresAfterLookChange(benchmark::State& state) {
    const bool light = state.range(0) != 0;
    ModelRequest request;
    request.maxErrorMetres = 0.2;
    SurfaceCache cache;
    const Result<ModelPlan> first =
        PlanModel(BenchMosaicShared(), request, FormatSet::All(), &cache);
    if (!first) {
        state.SkipWithError(first.Failure().text.c_str());
        return;
    }
    const int64_t made = cache.SimplifiedSurfacesMade();
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (light)
            request.shown.azimuthText = FormatReadout(step % 2 == 0 ? 180 : 190);
        else
            request.shown.exaggerationText = FormatExaggeration(step % 2 == 0 ? 10 : 11);
        const Result<ModelPlan> plan =
            PlanModel(BenchMosaicShared(), request, FormatSet::All(), &cache);
        const ModelEstimate estimate = EstimateModel(plan.Value());
        benchmark::DoNotOptimize(estimate.glbBytes);
    }
    if (cache.SimplifiedSurfacesMade() != made) state.SkipWithError("a look change simplified");
    const ModelEstimate estimate = EstimateModel(first.Value());
    state.counters["triangles"] = static_cast<double>(estimate.simplifiedTriangles);
}
BENCHMARK(FiguresAfterLookChange)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PrepareOnly(benchmark::State& state) {
    const OutputOptions options = Options(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), options);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(PrepareOnly)->Arg(80)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// The drawn mesh, whole and at the level drawn while something moves, with the tint the
// scene works out once for its mesh.
void DrawnMesh(benchmark::State& state) {
    const OutputOptions options = Options(static_cast<int32_t>(state.range(0)));
    const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), options);
    const int32_t step = state.range(1) ? CoarseStep(mesh, 60000) : 1;
    const ColourRamp tint = ViewTint(mesh);
    for (auto _ : state) {
        const ViewMesh view = MakeViewMesh(mesh, options, false, step, tint);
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
    const OutputOptions options = Options(1000);
    const PreparedMesh mesh = PrepareMesh(BenchMosaicGrid(), options);
    ViewMesh view = MakeViewMesh(mesh, options, false, 3);
    const std::array<double, 3> eye{0.0, 16.0, -23.0};
    for (auto _ : state) {
        ShadeAsSeenFrom(view, mesh, eye);
        benchmark::DoNotOptimize(view.normals.data());
    }
}
BENCHMARK(SeenFacets)->Unit(benchmark::kMillisecond);

}  // namespace
