#!/usr/bin/env bash
# Builds tarnquil and runs it: the dialog when a display is present, otherwise the
# command-line conversion of the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
launcher=
if command -v ccache > /dev/null; then launcher=ccache; fi
# Every option is given, so a build folder that scripts/test.sh (or a person) configured
# otherwise is set back; test.sh does the same the other way round, with the same compiler
# launcher, so that either one reuses the other's objects.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=OFF \
      -DTARNQUIL_BENCH=OFF -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE= \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" > /dev/null
cmake --build build/release -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/ui/tarnquil
fi
mkdir -p out
build/release/cli/tarnquil-convert --normals --texcoords --no-sea -o out/sample.wrl examples/sample.mem
echo "No display: converted examples/sample.mem to $(pwd)/out/sample.wrl"
