#!/usr/bin/env bash
# Whole-process time and peak memory of tarnquil-convert joining the 100 DEM1A-sized tiles of
# one 2nd mesh (the 3rd meshes 5338-04-00 .. 99, 1125 x 750 points each: 84 million points,
# about 1.4 GB of XML) at 1000 x 1000, against cat of the same documents to /dev/null, side by
# side in one hyperfine run. The documents are made here from the committed tile's markup
# (type, mesh code and envelope changed) and one generated tuple list, in a scratch folder that is
# removed at the end (it needs about 1.5 GB of disk).
#   bench/dem-join-timing.sh [BUILD_DIR [TILES]]      (default build/release, 100 tiles)
# The targets: peak resident memory <= 1.2 x 4 bytes x points + 100 MB, time <= 5 x cat.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
count="${2:-100}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine python3 /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - tests/gsi/data/FG-GML-5238-74-00-DEM5A-head.xml "$work" "$count" <<'PY'
import math, sys
head_path, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
head = open(head_path, "rb").read()
open_tag, close_tag = b"<gml:tupleList>\r\n", b"</gml:tupleList>"
before = head[:head.index(open_tag) + len(open_tag)]
after = head[head.index(close_tag):]
before = before.replace("5mメッシュ（標高）".encode(), "1mメッシュ（標高）".encode())
before = before.replace(b"<gml:high>224 149</gml:high>", b"<gml:high>1124 749</gml:high>")
cols, rows = 1125, 750
# One tuple list serves every tile (a few hills over the tile): formatting 84 million heights in
# Python would take far longer than the measurement; the converter reads each document anew.
lines = []
for j in range(rows):
    for i in range(cols):
        h = 500 + 300 * math.sin(i / 90.0) * math.cos(j / 70.0) + (i * 7 + j * 13) % 10 / 10
        lines.append(b"%s,%.2f\r\n" % ("地表面".encode(), h))
tuples = b"".join(lines)
for k in range(count):
    r, c = divmod(k, 10)
    code = b"533804%d%d" % (r, c)
    text = before.replace(b"52387400", code) + tuples + after
    open("%s/FG-GML-5338-04-%d%d-DEM1A-20161001.xml" % (folder, r, c), "wb").write(text)
PY
files=("$work"/*.xml)
points=$((count * 1125 * 750))
echo "documents: ${#files[@]}, $(cat "${files[@]}" | wc -c) bytes of XML, $points points"
/usr/bin/time -f "peak resident %M KB, %e s" "$convert" --merge --size 1000x1000 \
    -o "$work/joined.wrl" "${files[@]}"
echo "target peak: $(( (points * 4 * 12 / 10 + 100 * 1000 * 1000) / 1000 )) KB"

hyperfine -N --warmup 1 --runs 5 --export-json "$work/timing.json" \
    "$convert --merge --size 1000x1000 -o $work/joined.wrl ${files[*]}" \
    "sh -c 'exec cat $work/*.xml > /dev/null'"
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
convert, cat = results[0], results[1]
print(f"convert {convert['median']*1000:.0f} ms, cat {cat['median']*1000:.0f} ms (medians): "
      f"ratio {convert['median']/cat['median']:.2f}, target <= 5")
PY
