#!/usr/bin/env bash
# Whole-process timing of tarnquil-convert on inputs that are nearly all gap, against the same
# grid without one, side by side in one hyperfine run, with each run's peak memory: 90 tiles
# of 1 m type (76 M points) whose inside is one enclosed gap of no data inside a ring of land
# (1 MB of zip), the same of inland water, columns of no data one point wide, inland water
# without any land, and the plain grid (bench/gap-zip.py makes them here; nothing is kept). With OTHER_BUILD, a second
# build's converter runs the same inputs in the same run (a build of an older tree, say).
#   bench/gap-timing.sh [BUILD_DIR [OTHER_BUILD]]      (default build/release)
# The target: each gap input at most twice the plain grid's time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
other="${2:-}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
kinds="plain ring water comb flood"
for kind in $kinds; do
    bench/gap-zip.py "$work/$kind.zip" "$kind"
    echo "$kind.zip: $(stat -c %s "$work/$kind.zip") bytes"
done

commands=()
for program in "$convert" ${other:+"$other/cli/tarnquil-convert"}; do
    for kind in $kinds; do
        commands+=("$program -o $work/$kind.wrl $work/$kind.zip")
        /usr/bin/time -f "$program $kind: %e s, %M KB at most" \
            "$program" -o "$work/$kind.wrl" "$work/$kind.zip" 2>&1 | tail -1
    done
done
hyperfine -N --warmup 1 --runs 5 --export-json "$work/timing.json" "${commands[@]}"
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
for group in range(0, len(results), 5):
    plain = results[group]["median"]
    for r in results[group:group + 5]:
        print(f"{r['command'].split()[-1]}: {r['median']:.2f} s (median), "
              f"{r['median'] / plain:.2f} x the plain grid; target <= 2")
PY
