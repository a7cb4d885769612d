// The preview's 3D view drawing on the display it is given (Mesa's llvmpipe under Xvfb on the
// test machines), on the 2250 x 1500 DEM5A mosaic: a whole redraw at 200 x 200 and at
// 1000 x 1000 output points (at the detail level the view shows, the step counted), the same
// drawn from every output point as before the view chose its level (RedrawEveryPoint), a
// redraw brought 4 times nearer, the first drawing once a change stopped (Settle), and a step
// of a slider (the height factor) at each size, which draws the coarser level of a large
// model while it moves. Each timing is one drawing
// finished (glFinish) and read back, a little more than what reaches the screen.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_preview_draw

#include <benchmark/benchmark.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "DemMosaic.h"
#include "ModelCanvas.h"
#include "PrepareMesh.h"

namespace {

class BenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

ModelCanvas* canvas = nullptr;

void Pump() {
    for (int k = 0; k < 20; ++k) wxTheApp->Yield(true);
}

OutputOptions Options(int32_t size) {
    OutputOptions options;
    options.outCols = size;
    options.outRows = size;
    return options;
}

// A whole redraw of the model, as after the window was uncovered or the camera stopped, with
// the camera at home or zoom times nearer; everyPoint draws the whole mesh.
void RedrawWith(benchmark::State& state, double zoom, bool everyPoint) {
    const OutputOptions options = Options(static_cast<int32_t>(state.range(0)));
    canvas->ShowModel(PrepareMesh(BenchMosaicGrid(), options), options, nullptr);
    OrbitCamera camera = HomeCamera();
    camera.zoom = zoom;
    canvas->SetCamera(camera);
    Pump();
    for (auto _ : state) {
        const wxImage picture = canvas->Picture(everyPoint);
        if (!picture.IsOk()) state.SkipWithError("nothing drawn (no OpenGL?)");
    }
    state.counters["coarse"] = canvas->DrewCoarse();
    state.counters["step"] = canvas->DrewStep();
    canvas->Home();
}

void Redraw(benchmark::State& state) {
    RedrawWith(state, 1.0, false);
}
BENCHMARK(Redraw)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void RedrawEveryPoint(benchmark::State& state) {
    RedrawWith(state, 1.0, true);
}
BENCHMARK(RedrawEveryPoint)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void RedrawNearer(benchmark::State& state) {
    RedrawWith(state, 4.0, false);
}
BENCHMARK(RedrawNearer)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first whole drawing once something stopped moving, at 1000 x 1000: after the height
// factor changed (range 0: the detail level made again, its facets seen from the eye) and
// after the camera turned by a degree (range 1: the facets seen again).
void Settle(benchmark::State& state) {
    OutputOptions options = Options(1000);
    canvas->ShowModel(PrepareMesh(BenchMosaicGrid(), options), options, nullptr);
    Pump();
    OrbitCamera camera = HomeCamera();
    int step = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            options.exaggeration = 1.0 + (++step % 2) / 10.0;
            canvas->ShowSettings(options);
        } else {
            camera.yaw = (++step % 2);
            canvas->SetCamera(camera);
        }
        const wxImage picture = canvas->Picture();
        if (!picture.IsOk()) state.SkipWithError("nothing drawn (no OpenGL?)");
    }
    state.counters["coarse"] = canvas->DrewCoarse();
    state.counters["step"] = canvas->DrewStep();
    canvas->Home();
}
BENCHMARK(Settle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A step of the height-factor slider: the settings change and the view draws at once.
void SliderStep(benchmark::State& state) {
    OutputOptions options = Options(static_cast<int32_t>(state.range(0)));
    canvas->ShowModel(PrepareMesh(BenchMosaicGrid(), options), options, nullptr);
    Pump();
    int step = 0;
    for (auto _ : state) {
        options.exaggeration = 1.0 + (step++ % 20) / 10.0;
        canvas->Moving();
        canvas->ShowSettings(options);
        const wxImage picture = canvas->Picture();
        if (!picture.IsOk()) state.SkipWithError("nothing drawn (no OpenGL?)");
    }
    state.counters["coarse"] = canvas->DrewCoarse();
}
BENCHMARK(SliderStep)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "the toolkit did not start (no display?)\n");
        return 1;
    }
    if (!ModelCanvas::OpenGlOffered()) {
        std::fprintf(stderr, "this display offers no OpenGL\n");
        return 1;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(660, 500));
    canvas = new ModelCanvas(frame, [] { std::fprintf(stderr, "OpenGL failed\n"); });
    frame->Show();
    Pump();
    // The renderer the timings are of: a picture leaves the view's context current.
    if (canvas->Picture().IsOk()) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        benchmark::AddCustomContext("gl_renderer", renderer ? renderer : "?");
        benchmark::AddCustomContext("gl_version", version ? version : "?");
    }
    benchmark::RunSpecifiedBenchmarks();
    frame->Destroy();
    Pump();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
