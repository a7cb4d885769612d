#!/usr/bin/env bash
# Whole-process timing of the solids on the largest mesh file (999 x 999 points with a coast, at
# 999 x 999), side by side in one hyperfine run: the STL as it has always been written (one
# rectangle, the sea kept), the same cut into 2 x 2 tiles, the solid shaped to the land
# (--no-sea) and shaped in 2 x 2 tiles; and the peak memory of each. With a second argument, the
# STL of that converter (a build of before the solids) runs in the same hyperfine run too.
#   bench/solid-timing.sh [BUILD_DIR [REFERENCE_CONVERTER]]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
reference="${2:-}"
convert="$build/cli/tarnquil-convert"
genmesh="$build/tools/tarnquil-genmesh"
for tool in "$convert" "$genmesh"; do
    [ -x "$tool" ] || { echo "missing $tool: build the Release tree first" >&2; exit 1; }
done
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$genmesh" --cols 999 --rows 999 --coast "$work/big.mem"
common="--format stl --size 999x999 $work/big.mem"
names=("today's STL" "2 x 2 tiles" "shaped" "shaped, 2 x 2 tiles")
commands=("$convert $common -o $work/one.stl"
          "$convert $common --tiles 2x2 -o $work/tiled.stl"
          "$convert $common --no-sea -o $work/shaped.stl"
          "$convert $common --no-sea --tiles 2x2 -o $work/shaped-tiled.stl")
if [ -n "$reference" ]; then
    names+=("reference STL")
    commands+=("$reference $common -o $work/reference.stl")
fi
for command in "${commands[@]}"; do $command 2>/dev/null; done
for k in "${!names[@]}"; do
    set -- ${commands[$k]}
    output="${*: -1}"
    files=("$output")
    [[ "${commands[$k]}" == *--tiles* ]] && files=("${output%.stl}"-*.stl)
    bytes=0
    for f in "${files[@]}"; do bytes=$((bytes + $(stat -c %s "$f"))); done
    peak_kb="$(/usr/bin/time -f %M ${commands[$k]} 2>&1 >/dev/null | tail -1)"
    echo "${names[$k]}: ${#files[@]} file(s), $bytes bytes, peak resident ${peak_kb} KB"
done
hyperfine -N --warmup 2 --runs 10 --export-json "$work/timing.json" "${commands[@]}"
python3 - "$work/timing.json" "${names[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
today = results[0]["mean"]
for name, r in zip(names, results):
    print(f"{name}: {r['mean']*1000:.1f} ms (median {r['median']*1000:.1f}), "
          f"{r['mean']/today:.2f} x today's STL")
PY
