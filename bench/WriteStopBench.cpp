// How soon a write hears a request to stop, on the 2250 x 1500 DEM5A mosaic: each format's file
// of the uniform 1000 x 1000 grid and the glb and solid simplified to 0.2 m from every point,
// written to a file with a progress that asks to stop half-way. Counters: the longest gap
// between two reports before the stop (what a request waits at most to be heard) and the time
// from the refused report to the write's return (what the encoder still does); the goal is
// 50 ms for their sum. The time itself is the write up to the stop.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "Conversion.h"
#include "DemMosaic.h"
#include "SettingsText.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Asks to stop at the first report past half-way; keeps the longest gap between reports and
// when it refused.
class HalfWay final : public Progress {
  public:
    bool Advance(double fraction) override {
        const Clock::time_point now = Clock::now();
        if (reports_++ > 0) longestGap = std::max(longestGap, now - last_);
        last_ = now;
        if (fraction < 0.5) return true;
        refused = now;
        return false;
    }
    Clock::duration longestGap{};
    Clock::time_point refused;

  private:
    Clock::time_point last_;
    int reports_ = 0;
};

const ModelPlan& PlanOf(bool simplified) {
    static const ModelPlan uniform = [] {
        ModelRequest request;
        request.sizeChosen = true;
        request.shown.outColsText = FormatOutputSize(1000);
        request.shown.outRowsText = FormatOutputSize(1000);
        request.shown.writeNormals = true;
        return PlanModel(BenchMosaicShared(), request, FormatSet::All()).Value();
    }();
    static const ModelPlan bounded = [] {
        ModelRequest request;
        request.maxErrorMetres = 0.2;
        return PlanModel(BenchMosaicShared(), request, FormatSet::All()).Value();
    }();
    return simplified ? bounded : uniform;
}

void StoppedWrite(benchmark::State& state) {
    const OutputFormat format = static_cast<OutputFormat>(state.range(0));
    const ModelPlan& plan = PlanOf(state.range(1) != 0);
    const std::string path =
        "/tmp/write-stop-" + std::to_string(::getpid()) + FormatExtension(format);
    double gap = 0, stop = 0;
    for (auto _ : state) {
        HalfWay progress;
        const Result<WriteReport> report = WriteModel(plan, format, path, &progress);
        const Clock::time_point returned = Clock::now();
        if (report || report.Failure().kind != FaultKind::Cancelled) {
            state.SkipWithError("the write was not stopped");
            break;
        }
        gap = std::max(gap, Milliseconds(progress.longestGap));
        stop = std::max(stop, Milliseconds(returned - progress.refused));
    }
    std::remove(path.c_str());
    state.counters["gapMs"] = gap;
    state.counters["stopMs"] = stop;
}
BENCHMARK(StoppedWrite)
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
