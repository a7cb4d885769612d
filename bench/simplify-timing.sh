#!/usr/bin/env bash
# Whole-process timing and peak memory of simplifying the 2250 x 1500 DEM5A mosaic (a tile
# repeated 10 x 10, see bench/DemMosaic.h) to a vertical error of 1 m, side by side in one
# hyperfine run with making the mosaic alone (the reference: reading the tile and filling the
# grid). TILE is a whole DEM5A tile of 225 x 150 (FG-GML-5238-74-00-DEM5A-....xml); without
# it, the committed head of that tile with its rows repeated. With MESHOPT=1, meshoptimizer's
# edge collapse (tightened to the same measured bound) runs too, once: it takes minutes.
#   bench/simplify-timing.sh [BUILD_DIR [TILE]]      (default build/release, built with
#                                                      -DTARNQUIL_BENCH=ON)
# The targets: at most 3 s, at most twice the memory of a uniform conversion, the measured
# error within 1 m.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
tile="${2:-}"
run="$build/bench/simplify_run"
[ -x "$run" ] || { echo "missing $run: build the Release tree with -DTARNQUIL_BENCH=ON" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }

echo "load: $(uptime)"
SIMPLIFY_RUN_CHECK=1 "$run" greedy $tile
for mode in load greedy; do
    /usr/bin/time -f "$mode: peak %M KB, %e s" "$run" "$mode" $tile > /dev/null
done
hyperfine -N --warmup 1 --runs 5 "$run load $tile" "$run greedy $tile"
if [ "${MESHOPT:-0}" = 1 ]; then
    /usr/bin/time -f "meshopt: peak %M KB, %e s" "$run" meshopt $tile
fi
