// Simplifying the whole 2250 x 1500 DEM5A mosaic (6.7 M grid triangles) to a vertical error
// of 1 m: the greedy insertion against meshoptimizer's edge collapse with the border locked,
// tightened until its measured vertical error is within the bound, side by side. The mosaic
// is the committed head of a real tile with its rows repeated, or the whole tile named by
// TARNQUIL_BENCH_TILE. Counters: triangles, their share of the full grid (%), and the largest
// vertical error measured at every grid point (m).

#include <benchmark/benchmark.h>

#include "DemMosaic.h"
#include "SurfaceCheck.h"

namespace {

const DemMosaic& Mosaic() {
    static const DemMosaic mosaic = MakeDemMosaic(BenchTilePath());
    return mosaic;
}

void Report(benchmark::State& state, const SimplifiedMesh& mesh, double measuredMetres) {
    const DemMosaic& mosaic = Mosaic();
    const double full = 2.0 * (mosaic.cols - 1) * (mosaic.rows - 1);
    const double triangles = static_cast<double>(mesh.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["share%"] = 100.0 * triangles / full;
    state.counters["maxErrorM"] = measuredMetres;
}

void GreedyInsertion(benchmark::State& state) {
    SimplifiedMesh mesh;
    for (auto _ : state) {
        SimplifyOptions options;
        options.maxErrorMetres = 1.0;
        mesh = std::move(SimplifyHeightField(Mosaic().View(), options).Value());
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
    const SurfaceCheck check = CheckSurface(Mosaic().View(), mesh.points, mesh.triangles);
    Report(state, mesh, check.maxErrorKm * 1000.0);
}
BENCHMARK(GreedyInsertion)->Unit(benchmark::kMillisecond)->Iterations(3);

void MeshoptEdgeCollapse(benchmark::State& state) {
    SimplifiedMesh mesh;
    int rounds = 0;
    double reported = 0.0;
    for (auto _ : state) {
        mesh = MeshoptSimplify(Mosaic().View(), 1.0, &rounds, &reported);
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
    Report(state, mesh, mesh.errorMetres);
    state.counters["rounds"] = rounds;
    state.counters["meshoptErrorM"] = reported;
}
BENCHMARK(MeshoptEdgeCollapse)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
