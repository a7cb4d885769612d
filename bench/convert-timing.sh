#!/usr/bin/env bash
# Whole-process timing of tarnquil-convert on the largest grid (999 x 999 at 999 x 999, normals
# and texture coordinates) against cp of its own output, side by side in one hyperfine run per
# format, and the peak memory of each conversion. Run from a Release build directory or give
# one, and optionally the formats:
#   bench/convert-timing.sh [BUILD_DIR [FORMAT...]]   (default build/release wrl glb stl)
# The targets: VRML (land faces only) at most 1.5 times the copy, peak memory at most the
# vertex block (1001 x 1001 records of 32 bytes, 32 MB) plus 8 MB; .glb and .stl at most 1.3
# times the copy, peak memory at most the vertex block plus the output's size plus 8 MB.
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
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$genmesh" --cols 999 --rows 999 "$work/big.mem"
block=$((1001 * 1001 * 32))
base_kb="$(/usr/bin/time -f %M "$convert" --version 2>&1 >/dev/null | tail -1)"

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
    echo "== $format: output $size bytes"
    hyperfine -N --warmup 3 --runs 20 --export-json "$work/timing.json" \
        "$convert ${args[*]} -o $output $work/big.mem" \
        "cp $output $work/copy.$format"
    python3 - "$work/timing.json" "$target" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
convert, copy = results[0], results[1]
ratio = convert["mean"] / copy["mean"]
print(f"convert {convert['mean']*1000:.1f} ms (median {convert['median']*1000:.1f}), "
      f"cp {copy['mean']*1000:.1f} ms (median {copy['median']*1000:.1f}): "
      f"ratio {ratio:.2f} (median ratio {convert['median']/copy['median']:.2f}), "
      f"target <= {sys.argv[2]}")
PY
    peak_kb="$(/usr/bin/time -f %M "$convert" "${args[@]}" -o "$output" "$work/big.mem" 2>&1 \
               >/dev/null | tail -1)"
    allowed_kb=$((block / 1024 + 8192))
    [ "$format" = wrl ] || allowed_kb=$((allowed_kb + size / 1024))
    echo "peak resident: ${peak_kb} KB (the program alone: ${base_kb} KB); vertex block:" \
         "$((block / 1024)) KB; above the program: $((peak_kb - base_kb)) KB, target <= ${allowed_kb} KB"
done
