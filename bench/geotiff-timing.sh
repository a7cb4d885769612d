#!/usr/bin/env bash
# Whole-process timing of GeoTIFF out and in, side by side with GDAL in one hyperfine run, on
# the 2250 x 1500 DEM5A mosaic (the 100 3rd meshes of 5238-74 made from one tile, as
# bench/dem-zip.py makes them; TILE is a whole downloaded DEM5A tile of that 2nd mesh, else the
# committed head with its rows repeated, which packs far better than real ground):
#   out: tarnquil-convert -o m.tif of the zip, against the same load writing a 10 x 10 glb (the
#        load alone), and gdal_translate of the same grid from a raw float file to a tiled
#        DEFLATE GeoTIFF with the floating-point predictor (what the converter writes);
#   in:  tarnquil-convert of m.tif to a 10 x 10 glb, against gdal_translate of m.tif to raw.
# Also the peak memory of each of the converter's runs: the write holds a tile, not the image.
#   bench/geotiff-timing.sh [BUILD_DIR [TILE]]      (default build/release)
# The targets: writing (the first run less the load) at most 1.5 times gdal_translate's write,
# reading at most 1.5 times gdal_translate's read; the write's peak memory at most 8 MB above
# the load's.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
convert="$build/cli/tarnquil-convert"
[ -x "$convert" ] || { echo "missing $convert: build the Release tree first" >&2; exit 1; }
for tool in hyperfine gdal_translate python3; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
zip="$work/FG-GML-5238-74-DEM5A.zip"
bench/dem-zip.py "$zip" all ${2:+"$2"}
"$convert" -o "$work/m.tif" "$zip"
gdal_translate -q -of ENVI "$work/m.tif" "$work/raw.bin"
rm -f "$work/raw.bin.aux.xml"
echo "m.tif: $(stat -c %s "$work/m.tif") bytes, raw: $(stat -c %s "$work/raw.bin") bytes"

hyperfine -N --warmup 1 --runs 10 --export-json "$work/timing.json" \
    "$convert -o $work/out.tif $zip" \
    "$convert --size 10x10 -o $work/out.glb $zip" \
    "gdal_translate -q -co TILED=YES -co COMPRESS=DEFLATE -co PREDICTOR=3 $work/raw.bin $work/gdal.tif" \
    "$convert --size 10x10 -o $work/in.glb $work/m.tif" \
    "gdal_translate -q -of ENVI $work/m.tif $work/raw2.bin"
echo "gdal.tif: $(stat -c %s "$work/gdal.tif") bytes"
write_kb="$(/usr/bin/time -f %M "$convert" -o "$work/out.tif" "$zip" 2>&1 >/dev/null | tail -1)"
load_kb="$(/usr/bin/time -f %M "$convert" --size 10x10 -o "$work/out.glb" "$zip" 2>&1 >/dev/null | tail -1)"
read_kb="$(/usr/bin/time -f %M "$convert" --size 10x10 -o "$work/in.glb" "$work/m.tif" 2>&1 >/dev/null | tail -1)"
python3 - "$work/timing.json" "$write_kb" "$load_kb" "$read_kb" <<'PY'
import json, sys
r = [x["median"] for x in json.load(open(sys.argv[1]))["results"]]
write, load, gdal_write, read, gdal_read = r
print(f"out: convert to tif {write*1000:.0f} ms, the load alone {load*1000:.0f} ms, so the write "
      f"{(write-load)*1000:.0f} ms; gdal_translate raw to tif {gdal_write*1000:.0f} ms: "
      f"ratio {(write-load)/gdal_write:.2f}, target <= 1.5")
print(f"in: convert of the tif {read*1000:.0f} ms; gdal_translate tif to raw {gdal_read*1000:.0f} ms: "
      f"ratio {read/gdal_read:.2f}, target <= 1.5")
w, l, rd = (int(v) for v in sys.argv[2:5])
print(f"peak resident: writing {w} KB, the load alone {l} KB (+{w-l} KB, target <= 8192); "
      f"reading the tif {rd} KB")
PY
