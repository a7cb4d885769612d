#!/usr/bin/env bash
# Whole-process timing of tarnquil-convert on a whole 2nd-mesh DEM5A download (67 tiles of
# 225 x 150 in one zip, about 39 MB of XML) at the default 80 x 80, against unzip -p of the
# same zip to /dev/null, side by side in one hyperfine run. The zip is made here from one
# tile, its mesh code changed for 67 of the 100 3rd meshes; nothing of it is kept. The tile is
# TILE, a whole downloaded DEM5A tile of the 2nd mesh 5238-74 (FG-GML-5238-74-00-DEM5A-....xml),
# or else the committed head of that tile with its rows repeated to fill it (which compresses
# far better than real heights do). Run from a Release build directory or give it one:
#   bench/dem-timing.sh [BUILD_DIR [TILE]]      (default build/release)
# The target: conversion at most 3 times the unzip.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine unzip python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
zip="$work/FG-GML-5238-74-DEM5A.zip"
bench/dem-zip.py "$zip" coast ${2:+"$2"}
echo "zip: $(stat -c %s "$zip") bytes, XML: $(unzip -p "$zip" | wc -c) bytes"
"$convert" -o "$work/dem.wrl" "$zip"

hyperfine -N --warmup 2 --runs 10 --export-json "$work/timing.json" \
    "$convert -o $work/dem.wrl $zip" \
    "sh -c 'exec unzip -p $zip > /dev/null'"
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
convert, unzip = results[0], results[1]
print(f"convert {convert['median']*1000:.1f} ms, unzip -p {unzip['median']*1000:.1f} ms (medians): "
      f"ratio {convert['median']/unzip['median']:.2f}, target <= 3")
PY
