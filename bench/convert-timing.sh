#!/usr/bin/env bash
# Whole-process timing of tarnquil-convert on the largest grid (999 x 999 at 999 x 999, normals
# and texture coordinates) against cp of its own output, side by side in one run per format:
# the two commands in turn (convert, cp, convert, cp, ...), each pair's ratio taken so that a
# drift of the machine's speed during the run falls on both, and the medians printed; then the
# peak memory of each conversion. Both commands replace the file they wrote in the run before,
# as a user saving a model again does. Run from a Release build directory or give one, and
# optionally the formats:
#   bench/convert-timing.sh [BUILD_DIR [FORMAT...]]   (default build/release wrl glb stl)
# TARNQUIL_BENCH_CPUS=0,1 runs both commands on those processors only (taskset), as on a
# machine of that many cores; TARNQUIL_BENCH_RUNS sets the pairs (default 25).
# The targets: VRML (every list, land faces only) at most 1.5 times the copy, peak memory at
# most the vertex block (1001 x 1001 records of 32 bytes, 32 MB) plus 8 MB; .glb and .stl at
# most 1.3 times the copy, peak memory at most the vertex block plus the output's size plus
# 8 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(wrl glb stl)
convert="$build/cli/tarnquil-convert"
genmesh="$build/tools/tarnquil-genmesh"
for tool in "$convert" "$genmesh"; do
    [ -x "$tool" ] || { echo "missing $tool: build the Release tree first" >&2; exit 1; }
done
pin=()
if [ -n "${TARNQUIL_BENCH_CPUS:-}" ]; then
    command -v taskset > /dev/null || { echo "taskset is needed for TARNQUIL_BENCH_CPUS" >&2; exit 1; }
    pin=(taskset -c "$TARNQUIL_BENCH_CPUS")
fi
runs="${TARNQUIL_BENCH_RUNS:-25}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$genmesh" --cols 999 --rows 999 "$work/big.mem"
block=$((1001 * 1001 * 32))
base_kb="$(/usr/bin/time -f %M "$convert" --version 2>&1 >/dev/null | tail -1)"
cores="$("${pin[@]}" nproc)"
echo "processors: $cores of $(nproc --all)${pin:+ (${pin[*]})}; $(uname -m), $(grep -m1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//')"

for format in "${formats[@]}"; do
    case "$format" in
        wrl) args=(--size 999x999 --normals --texcoords --texture relief.gif --no-sea)
             target=1.5 ;;
        glb) args=(--format glb --size 999x999 --normals --texcoords) target=1.3 ;;
        stl) args=(--format stl --size 999x999) target=1.3 ;;
        *) echo "unknown format $format" >&2; exit 1 ;;
    esac
    output="$work/big.$format"
    "$convert" "${args[@]}" -o "$output" "$work/big.mem" 2>/dev/null
    size="$(stat -c %s "$output")"
    echo "== $format: output $size bytes, $runs pairs"
    python3 - "$runs" "$target" "${#pin[@]}" "${pin[@]}" -- \
        "$convert" "${args[@]}" -o "$work/converted.$format" "$work/big.mem" -- \
        cp "$output" "$work/copy.$format" <<'PY'
import statistics, subprocess, sys, time
runs, target, pins = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
pin = sys.argv[4:4 + pins]
rest = sys.argv[4 + pins + 1:]
split = rest.index("--")
convert, copy = pin + rest[:split], pin + rest[split + 1:]

def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

for _ in range(3):  # warm-up: caches, and the files both replace from then on
    timed(convert), timed(copy)
a, b = [], []
for _ in range(runs):
    a.append(timed(convert))
    b.append(timed(copy))
ratios = [x / y for x, y in zip(a, b)]
print(f"convert median {statistics.median(a) * 1000:.1f} ms (min {min(a) * 1000:.1f}), "
      f"cp median {statistics.median(b) * 1000:.1f} ms (min {min(b) * 1000:.1f}): "
      f"median ratio of the pairs {statistics.median(ratios):.2f} "
      f"(quartiles {statistics.quantiles(ratios, n=4)[0]:.2f}..{statistics.quantiles(ratios, n=4)[2]:.2f}), "
      f"target <= {target}")
PY
    peak_kb="$(/usr/bin/time -f %M "${pin[@]}" "$convert" "${args[@]}" -o "$output" "$work/big.mem" 2>&1 \
               >/dev/null | tail -1)"
    allowed_kb=$((block / 1024 + 8192))
    [ "$format" = wrl ] || allowed_kb=$((allowed_kb + size / 1024))
    echo "peak resident: ${peak_kb} KB (the program alone: ${base_kb} KB); vertex block:" \
         "$((block / 1024)) KB; above the program: $((peak_kb - base_kb)) KB, target <= ${allowed_kb} KB"
done
