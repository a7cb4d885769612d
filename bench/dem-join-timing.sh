#!/usr/bin/env bash
# Whole-process time and peak memory of tarnquil-convert joining the 100 DEM1A-sized tiles of
# one 2nd mesh (the 3rd meshes 5338-04-00 .. 99, 1125 x 750 points each: 84 million points,
# about 1.4 GB of XML) into a 1000 x 1000 glb, against the bare parse of the same documents on
# one thread (bench/dem_bare_parse: read, find the tuple list, parse the floats, no checks) and,
# when given, another build's converter, side by side in one hyperfine run. The documents are made here from the committed tile's markup
# (type, mesh code and envelope changed) and one generated tuple list, in a scratch folder that is
# removed at the end (it needs about 1.5 GB of disk).
#   bench/dem-join-timing.sh [BUILD_DIR [TILES [OTHER_BUILD]]]   (default build/release, 100 tiles)
# The targets: peak resident memory <= 1.2 x 4 bytes x points + 100 MB, time <= 1.0 x the bare
# parse on two processors (taskset -c 0,1 bench/dem-join-timing.sh ...).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
count="${2:-100}"
other="${3:-}"
convert="$build/cli/tarnquil-convert"
bare="$build/bench/dem_bare_parse"
for program in "$convert" "$bare" ${other:+"$other/cli/tarnquil-convert"}; do
    [ -x "$program" ] || { echo "missing $program: build the Release tree first" >&2; exit 1; }
done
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
for program in "$convert" ${other:+"$other/cli/tarnquil-convert"}; do
    echo "$program: $(/usr/bin/time -f "peak resident %M KB, %e s" "$program" --merge \
        --size 1000x1000 -o "$work/joined.glb" "${files[@]}" 2>&1 | tail -1)"
done
echo "target peak: $(( (points * 4 * 12 / 10 + 100 * 1000 * 1000) / 1000 )) KB"

commands=("$convert --merge --size 1000x1000 -o $work/joined.glb ${files[*]}"
    "$bare ${files[*]}")
[ -n "$other" ] &&
    commands+=("$other/cli/tarnquil-convert --merge --size 1000x1000 -o $work/other.glb ${files[*]}")
hyperfine -N --warmup 1 --runs 5 --export-json "$work/timing.json" "${commands[@]}" > /dev/null
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
bare = results[1]["median"]
names = ["this build", "bare parse", "other build"]
for name, result in zip(names, results):
    print(f"{name}: {result['median']*1000:.0f} ms (median of {len(result['times'])}), "
          f"{result['median']/bare:.2f} x the bare parse")
print("target: this build <= 1.0 x the bare parse on two processors")
PY
