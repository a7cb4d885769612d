#!/usr/bin/env bash
# Builds and runs every test: a Release build (which also builds the benchmarks, never
# run here) and an AddressSanitizer + UndefinedBehaviorSanitizer build. GUI tests run
# in a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

run_ctest() {
    # The dialog tests need an X display of their own and a HOME that nothing else uses.
    local dir="$1"
    local home
    home="$(mktemp -d)"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" GSETTINGS_BACKEND=memory \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    rm -rf "$home"
}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNQUIL_BENCH=ON > /dev/null
cmake --build build/release -j "$jobs"
run_ctest build/release

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTARNQUIL_SANITIZE=address,undefined > /dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/asan
