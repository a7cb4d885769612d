#!/usr/bin/env bash
# Whole-process timing and peak memory of simplification, side by side in hyperfine runs:
#  1. simplify_run: simplifying the 2250 x 1500 DEM5A mosaic (a tile repeated 10 x 10, see
#     bench/DemMosaic.h) to a vertical error of 1 m on one thread and on two, beside making
#     the mosaic alone (the reference: reading the tile and filling the grid);
#  2. tarnquil-convert: the zip of 67 DEM5A tiles of a coast (bench/dem-zip.py) to a glb at
#     --max-error 1 against the uniform 1000 x 1000 glb of the same zip, with the ratio
#     (the goal: at most 5), and a 1025 x 1025 crop of it (--area) the same way.
# TILE is a whole DEM5A tile of 225 x 150 (FG-GML-5238-74-00-DEM5A-....xml); without it, the
# committed head of that tile with its rows repeated (far flatter than real ground). With
# MESHOPT=1, meshoptimizer's edge collapse (tightened to the same measured bound) runs too,
# once: it takes minutes.
#   bench/simplify-timing.sh [BUILD_DIR [TILE]]      (default build/release, built with
#                                                      -DTARNQUIL_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
tile="${2:-}"
run="$build/bench/simplify_run"
convert="$build/cli/tarnquil-convert"
for program in "$run" "$convert"; do
    [ -x "$program" ] || { echo "missing $program: build the Release tree with -DTARNQUIL_BENCH=ON" >&2; exit 1; }
done
for tool in hyperfine python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The mean of each command of a hyperfine JSON export, and each one's ratio to the first.
ratios() {
    python3 - "$1" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
first = results[0]["mean"]
for r in results:
    print("  %7.3f s  %5.2f x the first  %s" % (r["mean"], r["mean"] / first, r["command"]))
EOF
}

echo "load: $(uptime), $(nproc) processors"
SIMPLIFY_RUN_CHECK=1 "$run" greedy $tile
for mode in load greedy; do
    /usr/bin/time -f "$mode: peak %M KB, %e s, %U s user" "$run" "$mode" $tile > /dev/null
done
hyperfine -N --warmup 1 --runs 5 --export-json "$work/run.json" "$run load $tile" \
    "env SIMPLIFY_RUN_THREADS=1 $run greedy $tile" "env SIMPLIFY_RUN_THREADS=2 $run greedy $tile"
ratios "$work/run.json"

zip="$work/FG-GML-5238-74-DEM5A.zip"
bench/dem-zip.py "$zip" coast ${tile:+"$tile"}
# The crop: 1025 x 1025 points (cells of 0.2" either way) at the mesh's north-west corner.
crop="35.27639,138.5,35.33333,138.55694"
for area in whole crop; do
    extra=()
    [ "$area" = crop ] && extra=(--area "$crop")
    uniform="$convert --size 1000x1000 ${extra[*]} -o $work/uniform.glb $zip"
    simplified="$convert --max-error 1 ${extra[*]} -o $work/simplified.glb $zip"
    echo "$area: $("$convert" --max-error 1 ${extra[@]+"${extra[@]}"} --info "$zip" | grep -E 'simplified-(size|triangles)' | tr '\n' ' ')"
    for command in "$uniform" "$simplified"; do
        /usr/bin/time -f "  peak %M KB, %e s, %U s user" $command 2> "$work/time" > /dev/null || true
        tail -1 "$work/time"
    done
    hyperfine -N --warmup 1 --runs 5 --export-json "$work/$area.json" "$uniform" "$simplified"
    ratios "$work/$area.json"
done

if [ "${MESHOPT:-0}" = 1 ]; then
    /usr/bin/time -f "meshopt: peak %M KB, %e s" "$run" meshopt $tile
fi
