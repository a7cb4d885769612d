// Simplifying the whole 2250 x 1500 DEM5A mosaic (6.7 M grid triangles) to a vertical error
// of 1 m: the greedy insertion against meshoptimizer's edge collapse with the border locked,
// tightened until its measured vertical error is within the bound, side by side. The mosaic
// is the committed head of a real tile with its rows repeated, or the whole tile named by
// TARNQUIL_BENCH_TILE. Counters: triangles, their share of the full grid (%), and the largest
// vertical error measured at every grid point (m); StopHeard, how soon a stop is heard.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "Progress.h"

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

// The argument is the thread count: 1, or 2 (what a two-core machine gives).
void GreedyInsertion(benchmark::State& state) {
    SimplifiedMesh mesh;
    for (auto _ : state) {
        SimplifyOptions options;
        options.maxErrorMetres = 1.0;
        options.threads = static_cast<int>(state.range(0));
        mesh = std::move(SimplifyHeightField(Mosaic().View(), options).Value());
        benchmark::DoNotOptimize(mesh.triangles.data());
    }
    const SurfaceCheck check = CheckSurface(Mosaic().View(), mesh.points, mesh.triangles);
    Report(state, mesh, check.maxErrorKm * 1000.0);
}
BENCHMARK(GreedyInsertion)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// One thread against two in the same run, alternated: twoThreadsTime% is two threads' time
// as a share of one thread's (the triangles are the same either way).
void TwoThreadsAgainstOne(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double seconds[2] = {0.0, 0.0};
    for (auto _ : state) {
        for (int threads = 1; threads <= 2; ++threads) {
            SimplifyOptions options;
            options.maxErrorMetres = 1.0;
            options.threads = threads;
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(SimplifyHeightField(Mosaic().View(), options).Ok());
            seconds[threads - 1] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    state.counters["twoThreadsTime%"] = 100.0 * seconds[1] / seconds[0];
}
BENCHMARK(TwoThreadsAgainstOne)->Unit(benchmark::kMillisecond)->Iterations(3);

// How soon a request to stop is heard: the longest time between two reports of the mosaic's
// simplification (maxGapMs, the worst wait for a stop), and the time from a stop asked midway
// to the call's return (stopMs). The goal: both well under 50 ms.
class TimedProgress final : public Progress {
  public:
    using Clock = std::chrono::steady_clock;
    explicit TimedProgress(double stopAfterMs) : stopAfterMs_(stopAfterMs) {}
    bool Advance(double) override {
        const Clock::time_point now = Clock::now();
        maxGapMs = std::max(maxGapMs, Ms(last_, now));
        last_ = now;
        if (stopAfterMs_ < 0.0 || Ms(start_, now) < stopAfterMs_) return true;
        stopAsked = now;
        return false;
    }
    static double Ms(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }
    double maxGapMs = 0.0;
    Clock::time_point stopAsked;

  private:
    double stopAfterMs_;
    Clock::time_point start_ = Clock::now(), last_ = start_;
};

void StopHeard(benchmark::State& state) {
    double maxGapMs = 0.0, stopMs = 0.0;
    const HeightField field = Mosaic().View();  // made before the clocks start
    for (auto _ : state) {
        SimplifyOptions options;
        options.maxErrorMetres = 1.0;
        TimedProgress whole(-1.0);
        options.progress = &whole;
        benchmark::DoNotOptimize(SimplifyHeightField(field, options).Ok());
        maxGapMs = std::max(maxGapMs, whole.maxGapMs);
        TimedProgress midway(300.0);
        options.progress = &midway;
        const bool done = SimplifyHeightField(field, options).Ok();
        const TimedProgress::Clock::time_point end = TimedProgress::Clock::now();
        stopMs = std::max(stopMs, done ? -1.0 : TimedProgress::Ms(midway.stopAsked, end));
    }
    state.counters["maxGapMs"] = maxGapMs;
    state.counters["stopMs"] = stopMs;
}
BENCHMARK(StopHeard)->Unit(benchmark::kMillisecond)->Iterations(2);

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
