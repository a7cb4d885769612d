#!/usr/bin/env bash
# Builds and runs every test: a Release build (which also builds the benchmarks, never
# run here), an AddressSanitizer + UndefinedBehaviorSanitizer build, then the Windows build
# under Wine (scripts/windows.sh all; TARNQUIL_WINDOWS=OFF leaves it out). GUI tests run
# in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The Khronos glTF validator that the model tests read .glb files with (an npm package).
[ -f build/tools/node_modules/gltf-validator/package.json ] ||
    npm install --prefix build/tools --no-audit --no-fund --loglevel=error gltf-validator@2.0.0-dev.3.10
jobs="$(nproc)"
# CI builds treat warnings as errors.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi

# The throwaway HOMEs go however the script ends: a failed test ends it through set -e.
homes=()
remove_homes() {
    if [ ${#homes[@]} -gt 0 ]; then rm -rf "${homes[@]}"; fi
}
trap remove_homes EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

run_ctest() {
    # The dialog tests need an X display of their own and a HOME that nothing else uses.
    # A build that holds no test is a failure, not a pass (--no-tests=error).
    local dir="$1"
    local home
    home="$(mktemp -d)"
    homes+=("$home")
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" GSETTINGS_BACKEND=memory \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

# Every option is given: scripts/run.sh configures build/release without tests, and a
# folder configured by hand may hold anything.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=ON \
      -DTARNQUIL_BENCH=ON -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE= -DTARNQUIL_WERROR="$werror" \
      > /dev/null
cmake --build build/release -j "$jobs"
run_ctest build/release

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=ON \
      -DTARNQUIL_BENCH=OFF -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE=address,undefined \
      -DTARNQUIL_WERROR="$werror" > /dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/asan

# The Windows programs, cross-built and tested under Wine, packed and installed.
if [ "${TARNQUIL_WINDOWS:-ON}" != OFF ]; then
    scripts/windows.sh all
fi
