#!/usr/bin/env bash
# Whole-process time and peak memory of tarnquil-convert joining two DEM products of one 2nd
# mesh, the DEM5A zip of 67 of its 3rd meshes (as bench/dem-timing.sh makes it) and a DEM10B
# document over all of it (1125 x 750 points, about 17 MB of XML), against the DEM5A zip
# alone, side by side in one hyperfine run; both make the same 2250 x 1500 grid and write an
# 80 x 80 VRML file. The DEM10B document is made here in the markup of the committed DEM10B
# tile (tests/gsi/data), its mesh code, corners and startPoint changed and its heights a smooth
# surface; nothing of it is kept. TILE is as for bench/dem-timing.sh: a whole downloaded
# DEM5A tile of the 2nd mesh 5238-74, or else the committed head of that tile.
#   bench/dem-products-timing.sh [BUILD_DIR [TILE]]      (default build/release)
# What it shows: the time the second product adds (reading its document, interpolating the
# points DEM5A leaves), and that memory grows by the DEM10B layer's own points only.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine unzip python3 /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
zip="$work/FG-GML-5238-74-DEM5A.zip"
contours="$work/FG-GML-5238-74-DEM10B-20161001.xml"
bench/dem-zip.py "$zip" coast ${2:+"$2"}
unzip -p tests/gsi/data/FG-GML-3926-76-DEM10B-20161001.zip > "$work/template.xml"
python3 - "$work/template.xml" "$contours" <<'PY'
import math, re, sys
template = open(sys.argv[1], "rb").read()
open_tag, close_tag = b"<gml:tupleList>\r\n", b"</gml:tupleList>"
before = template[:template.index(open_tag) + len(open_tag)]
after = template[template.index(close_tag):]
before = before.replace(b"392676", b"523874")
before = re.sub(rb"<gml:lowerCorner>[^<]*<", b"<gml:lowerCorner>35.25 138.5<", before)
before = re.sub(rb"<gml:upperCorner>[^<]*<", b"<gml:upperCorner>35.333333333 138.625<", before)
after = re.sub(rb"<gml:startPoint>[^<]*<", b"<gml:startPoint>0 0<", after)
label = "地表面".encode()
lines = []
for j in range(750):
    for i in range(1125):
        h = 150 + 120 * math.sin(i / 70.0) * math.cos(j / 55.0)
        lines.append(b"%s,%.2f\r\n" % (label, h))
open(sys.argv[2], "wb").write(before + b"".join(lines) + after)
PY
echo "DEM5A zip: $(stat -c %s "$zip") bytes, DEM10B document: $(stat -c %s "$contours") bytes"
"$convert" --info --merge "$zip" "$contours" | grep -E "^(grid-size|product)"
for run in "$zip" "--merge $zip $contours"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "peak resident %M KB, %e s: $run" "$convert" -o "$work/model.wrl" $run
done

hyperfine -N --warmup 2 --runs 10 --export-json "$work/timing.json" \
    "$convert -o $work/alone.wrl $zip" \
    "$convert --merge -o $work/joined.wrl $zip $contours"
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
alone, joined = results[0], results[1]
print(f"DEM5A alone {alone['median']*1000:.1f} ms, DEM5A + DEM10B {joined['median']*1000:.1f} ms "
      f"(medians): ratio {joined['median']/alone['median']:.2f}")
PY
