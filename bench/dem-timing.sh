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
python3 - "${2:-}" tests/gsi/data/FG-GML-5238-74-00-DEM5A-head.xml "$zip" <<'PY'
import sys, zipfile
whole, head_path, zip_path = sys.argv[1:]
if whole:
    tile = open(whole, "rb").read()
else:
    head = open(head_path, "rb").read()
    open_tag, close_tag = b"<gml:tupleList>\r\n", b"</gml:tupleList>"
    start = head.index(open_tag) + len(open_tag)
    end = head.index(close_tag)
    tile = head[:start] + head[start:end] * 50 + head[end:]   # 3 rows x 50 = all 150 rows
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED) as archive:
    # 67 of the 100 3rd meshes, spread over the whole 2nd mesh as a coast leaves them.
    for k in (k for k in range(100) if k % 3 != 2):
        code = "523874%d%d" % (k // 10, k % 10)
        text = tile.replace(b"52387400", code.encode())
        archive.writestr("FG-GML-5238-74-%d%d-DEM5A-20161001.xml" % (k // 10, k % 10), text)
PY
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
