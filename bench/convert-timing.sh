#!/usr/bin/env bash
# Whole-process timing of tarnquil-convert on the largest grid (999 x 999, every list, land
# faces only) against cp of its own output, side by side in one hyperfine run, and the peak
# memory of the conversion. Run from a Release build directory or give it one:
#   bench/convert-timing.sh [BUILD_DIR]      (default build/release)
# The targets: conversion at most 1.5 times the copy; peak memory at most the vertex block
# (1001 x 1001 records of 32 bytes, 32 MB) plus 8 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
convert="$build/cli/tarnquil-convert"
genmesh="$build/tools/tarnquil-genmesh"
for tool in "$convert" "$genmesh"; do
    [ -x "$tool" ] || { echo "missing $tool: build the Release tree first" >&2; exit 1; }
done
command -v hyperfine > /dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$genmesh" --cols 999 --rows 999 "$work/big.mem"
args=(--size 999x999 --normals --texcoords --texture relief.gif --no-sea)
"$convert" "${args[@]}" "$work/big.mem"
echo "output: $(stat -c %s "$work/big.wrl") bytes"

hyperfine -N --warmup 3 --runs 20 --export-json "$work/timing.json" \
    "$convert ${args[*]} $work/big.mem" \
    "cp $work/big.wrl $work/copy.wrl"
python3 - "$work/timing.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
convert, copy = results[0], results[1]
ratio = convert["mean"] / copy["mean"]
print(f"convert {convert['mean']*1000:.1f} ms (median {convert['median']*1000:.1f}), "
      f"cp {copy['mean']*1000:.1f} ms (median {copy['median']*1000:.1f}): "
      f"ratio {ratio:.2f} (median ratio {convert['median']/copy['median']:.2f}), target <= 1.5")
PY

block=$((1001 * 1001 * 32))
peak_kb="$(/usr/bin/time -f %M "$convert" "${args[@]}" "$work/big.mem" 2>&1 >/dev/null | tail -1)"
base_kb="$(/usr/bin/time -f %M "$convert" --version 2>&1 >/dev/null | tail -1)"
echo "peak resident: ${peak_kb} KB (the program alone: ${base_kb} KB); vertex block: $((block / 1024)) KB;" \
     "above block and program: $(( (peak_kb - base_kb) - block / 1024 )) KB, target <= 8192 KB"
