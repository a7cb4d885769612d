// One simplification of the DEM mosaic (see DemMosaic.h) as a whole process, for timing and
// peak memory side by side (bench/simplify-timing.sh):
//   simplify_run load|greedy|meshopt [TILE]
// load only makes the mosaic (the reference); greedy and meshopt simplify it to 1 m. Prints
// the triangles, their share of the full grid, the measured largest vertical error (meshopt
// is measured and tightened inside; greedy with SIMPLIFY_RUN_CHECK=1) and the peak resident
// memory. SIMPLIFY_RUN_REPEAT=n repeats the tile n x n times instead of 10 x 10;
// SIMPLIFY_RUN_BOUND=m simplifies greedy to m metres instead of 1; SIMPLIFY_RUN_THREADS=n on
// n threads (default: what the machine has, two at most).

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemMosaic.h"
#include "SurfaceCheck.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: simplify_run load|greedy|meshopt [TILE]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const char* repeat = std::getenv("SIMPLIFY_RUN_REPEAT");
    const DemMosaic mosaic =
        MakeDemMosaic(argc > 2 ? argv[2] : "", repeat != nullptr ? std::atoi(repeat) : 10);
    SimplifiedMesh mesh;
    double measured = -1.0;
    if (mode == "greedy") {
        SimplifyOptions options;
        const char* bound = std::getenv("SIMPLIFY_RUN_BOUND");
        options.maxErrorMetres = bound != nullptr ? std::atof(bound) : 1.0;
        const char* threads = std::getenv("SIMPLIFY_RUN_THREADS");
        options.threads = threads != nullptr ? std::atoi(threads) : 0;
        mesh = std::move(SimplifyHeightField(mosaic.View(), options).Value());
        const char* check = std::getenv("SIMPLIFY_RUN_CHECK");
        if (check != nullptr && std::strcmp(check, "1") == 0) {
            measured = CheckSurface(mosaic.View(), mesh.points, mesh.triangles).maxErrorKm * 1000;
        }
    } else if (mode == "meshopt") {
        int rounds = 0;
        double reported = 0.0;
        mesh = MeshoptSimplify(mosaic.View(), 1.0, &rounds, &reported);
        measured = mesh.errorMetres;
        std::printf("meshopt rounds %d, its own error %.3f m\n", rounds, reported);
    } else if (mode != "load") {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double full = 2.0 * (mosaic.cols - 1) * (mosaic.rows - 1);
    std::printf("%s: %zu points, %zu triangles (%.2f %% of %.0f), error %.4f m, peak %.1f MB\n",
                mode.c_str(), mesh.points.size(), mesh.triangles.size() / 3,
                100.0 * (mesh.triangles.size() / 3) / full, full, measured,
                usage.ru_maxrss / 1024.0);
    return 0;
}
