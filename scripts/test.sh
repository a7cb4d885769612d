#!/usr/bin/env bash
# The test loop: the Release build (which also builds the benchmarks, never run here) and its
# tests, then the AddressSanitizer + UndefinedBehaviorSanitizer build and its tests, then the
# ThreadSanitizer build of what runs on threads (the session, the worker and the dialog's
# tests) and those tests. GUI tests run in a virtual X server. scripts/deps.sh runs first and sets the machine up; once it is,
# nothing here reaches the network or changes anything outside the work tree. The Windows
# build and its tests are scripts/windows.sh's; CI (.ci/run) runs this, then that.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
if [ -n "${TARNQUIL_WINDOWS:-}" ]; then
    echo "TARNQUIL_WINDOWS is no longer read: test.sh never builds Windows; windows.sh does" >&2
fi
stage_begin deps
scripts/deps.sh
stage_end
jobs="$(nproc)"
# CI builds treat warnings as errors.
werror=OFF
if [ -n "${CI:-}" ]; then werror=ON; fi
# ccache, when there, makes a rebuild after switching branches or touching a header cheap.
launcher=
if command -v ccache > /dev/null; then launcher=ccache; fi

# The throwaway HOMEs and listings go however the script ends: a failed test ends it through
# set -e.
scratch=()
remove_scratch() {
    if [ ${#scratch[@]} -gt 0 ]; then rm -rf "${scratch[@]}"; fi
}
trap remove_scratch EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a command with an X display of its own and a HOME that nothing else uses (the dialog
# tests need both).
in_test_session() {
    local home
    home="$(mktemp -d)"
    scratch+=("$home")
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" GSETTINGS_BACKEND=memory \
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
}

# Every test carries a label (unit, readers, gui, install, scripts: see README), so that
# "ctest -L unit" is the whole fast part; a test without one would silently fall out of it.
check_labels() {
    local dir="$1" listing
    listing="$(mktemp)"
    scratch+=("$listing")
    # -LE . leaves out every test that has a label.
    in_test_session ctest --test-dir "$dir" -N -LE . > "$listing"
    if grep -qE '^ +Test +#' "$listing"; then
        echo "tests without a label in $dir (give each one where it is declared):" >&2
        grep -E '^ +Test +#' "$listing" >&2
        return 1
    fi
}

# A build that holds no test is a failure, not a pass (--no-tests=error).
run_ctest() {
    in_test_session ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs"
}

# Every option is given: scripts/run.sh configures build/release without tests, and a
# folder configured by hand may hold anything.
stage_begin "Release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=ON \
      -DTARNQUIL_BENCH=ON -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE= -DTARNQUIL_WERROR="$werror" \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" > /dev/null
cmake --build build/release -j "$jobs"
stage_end
stage_begin "Release tests"
check_labels build/release
run_ctest build/release
stage_end

stage_begin "sanitizer build"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=ON \
      -DTARNQUIL_BENCH=OFF -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE=address,undefined \
      -DTARNQUIL_WERROR="$werror" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" > /dev/null
cmake --build build/asan -j "$jobs"
stage_end
stage_begin "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build/asan
stage_end

# ThreadSanitizer: only the programs whose code runs on the worker's thread beside the windows
# or on threads of its own (the session's and worker's unit tests, the simplifier's, whose
# helper thread shares its scans, the work shared among threads, the pieces the encoders
# write on every core and the encoders and mesh that use them, the dialog's window tests),
# so that the build and run stay short. The toolkit's libraries are not built for the
# sanitizer: tests/tsan.supp quiets what it reports of their own threads' memory calls, and
# in the window tests the misuse and lock-order checks of mutexes are off, which only those
# libraries set off there (the unit tests keep them). The end-to-end tests stay out: they wait
# for the converter's process, whose end the sanitizer holds back while the loop waits in
# select.
stage_begin "thread sanitizer build"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNQUIL_GUI=ON -DTARNQUIL_TESTS=ON \
      -DTARNQUIL_BENCH=OFF -DTARNQUIL_FUZZ=OFF -DTARNQUIL_SANITIZE=thread \
      -DTARNQUIL_WERROR="$werror" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" > /dev/null
cmake --build build/tsan -j "$jobs" --target session_tests simplify_tests ui_tests base_tests \
      output_tests mesh_tests vrml_tests gltf_tests stl_tests
stage_end
stage_begin "thread sanitizer tests"
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1" in_test_session \
    ctest --test-dir build/tsan --output-on-failure --no-tests=error -j "$jobs" -L unit \
          -R '^(JobThread|Session|WorkerTest|HelperThread|Simplify[A-Za-z]*|Workers|PieceEncoding|PrepareMesh|PreparedMesh|VertexLists|FaceLists|GlbWriter|StlWriter)[.]'
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 report_mutex_bugs=0 detect_deadlocks=0" \
    in_test_session ctest --test-dir build/tsan --output-on-failure --no-tests=error -j "$jobs" -L gui \
          -R '^(ConverterDialog|ConverterCommands|ConverterApp|PreviewWindowTest|LoadProgressTest)'
stage_end
