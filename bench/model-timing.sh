#!/usr/bin/env bash
# Whole-process timing and peak memory of tarnquil-convert making a simplified glb of the
# whole 2250 x 1500 DEM5A mosaic (a 2nd mesh of 100 tiles in one zip) at --max-error 1, side by
# side in one hyperfine run with the uniform glb of the same zip at the largest size the
# converter samples (1000 x 1000), and the simplified STL. The zip is made here from one tile,
# its mesh code changed for each 3rd mesh; nothing of it is kept. TILE is a whole DEM5A tile of
# the 2nd mesh 5238-74 (FG-GML-5238-74-00-DEM5A-....xml); without it, the committed head of
# that tile with its rows repeated (far flatter than real ground).
#   bench/model-timing.sh [BUILD_DIR [TILE]]      (default build/release)
# The targets: at most 10 % of the full grid's triangles, at most 3 s, at most twice the
# uniform conversion's peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
zip="$work/FG-GML-5238-74-DEM5A.zip"
bench/dem-zip.py "$zip" all ${2:+"$2"}
echo "load: $(uptime)"
uniform="$convert --size 1000x1000 -o $work/uniform.glb $zip"
simplified="$convert --max-error 1 -o $work/simplified.glb $zip"
solid="$convert --max-error 1 -o $work/simplified.stl $zip"
for command in "$uniform" "$simplified" "$solid"; do
    /usr/bin/time -f "  peak %M KB, %e s, %U s user" $command
done
ls -l "$work"/*.glb "$work"/*.stl | awk '{ print "  " $5 " bytes " $9 }'
hyperfine -N --warmup 1 --runs 5 "$uniform" "$simplified" "$solid"
