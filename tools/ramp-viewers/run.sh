#!/usr/bin/env bash
# How three glTF readers show height colours: a slope from the sea (-1 m) to 600 m in two
# triangles, coloured once by a 1 x 4096 ramp texture along t and once by COLOR_0 vertex
# colours; each file goes through the Khronos validator, Blender 3.4 (the importer's material
# and a Cycles render) and three.js's GLTFLoader. Needs blender, and node with the npm packages
# gltf-validator and three in NODE_TOOLS/node_modules:
#   tools/ramp-viewers/run.sh NODE_TOOLS
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tools="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_glbs.py" "$work"
for kind in texture color; do
    file="$work/ramp-$kind.glb"
    echo "== $kind"
    node "$here/../../tests/gltf/validate.js" "$tools" "$file" | tail -2
    blender --background --python "$here/blender_check.py" -- "$file" 2>&1 | grep -E "^(BASE|color attributes|RENDER)"
    (cd "$work" && THREE_DIR="$tools/node_modules/three" node "$here/three_check.mjs" "ramp-$kind.glb")
done
