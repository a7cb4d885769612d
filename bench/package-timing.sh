#!/usr/bin/env bash
# Whole-process timing of the 3MF package and the web page on the largest mesh file (999 x 999
# points with a coast, at 999 x 999), side by side in one hyperfine run: the 3MF and the STL cut
# into 2 x 2 tiles against the STL of the same solid, and the page against the glb it carries;
# with each file's size and each run's peak memory. With a second argument, the STL of that
# converter (a build of before the 3MF, the STL of today) runs in the same hyperfine run too.
#   bench/package-timing.sh [BUILD_DIR [REFERENCE_CONVERTER]]   (default build/release)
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
common="--size 999x999 $work/big.mem"
names=("STL" "3MF" "3MF, coloured" "3MF, 2 x 2 tiles" "STL, 2 x 2 tiles" "glb" "page")
commands=("$convert $common -o $work/model.stl"
          "$convert $common -o $work/model.3mf"
          "$convert $common --colors -o $work/coloured.3mf"
          "$convert $common --tiles 2x2 -o $work/tiled.3mf"
          "$convert $common --tiles 2x2 -o $work/tiled.stl"
          "$convert $common -o $work/model.glb"
          "$convert $common -o $work/model.html")
if [ -n "$reference" ]; then
    names+=("STL of the reference")
    commands+=("$reference $common -o $work/reference.stl")
fi
for command in "${commands[@]}"; do $command 2>/dev/null; done
for k in "${!names[@]}"; do
    set -- ${commands[$k]}
    output="${*: -1}"
    files=("$output")
    [[ "$output" == *tiled.stl ]] && files=("${output%.stl}"-*.stl)
    bytes=0
    for f in "${files[@]}"; do bytes=$((bytes + $(stat -c %s "$f"))); done
    peak_kb="$(/usr/bin/time -f %M ${commands[$k]} 2>&1 >/dev/null | tail -1)"
    echo "${names[$k]}: ${#files[@]} file(s), $bytes bytes, peak resident ${peak_kb} KB"
done
hyperfine -N --warmup 2 --runs 15 --export-json "$work/timing.json" "${commands[@]}"
python3 - "$work/timing.json" "${names[@]}" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
names = sys.argv[2:]
against = {"3MF": 0, "3MF, coloured": 0, "3MF, 2 x 2 tiles": 0, "STL, 2 x 2 tiles": 0,
           "page": 5, "STL of the reference": 0}
for k, (name, r) in enumerate(zip(names, results)):
    line = f"{name}: {r['mean']*1000:.0f} ms (median {r['median']*1000:.0f})"
    if name in against:
        base = results[against[name]]
        line += f", {r['mean']/base['mean']:.2f} x the {names[against[name]]}"
    print(line)
PY
