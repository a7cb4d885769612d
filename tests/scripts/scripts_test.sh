#!/usr/bin/env bash
# Runs the build scripts on a stand-in project (fixture/) in a scratch copy of the scripts, with
# the real cmake and ctest, and checks what they do:
#   both        run.sh then test.sh: each sets the machine up first (deps.sh), and test.sh runs
#               the tests in the Release, the sanitizer and the thread build and never the
#               Windows build
#   testfirst   test.sh then run.sh, as on a fresh machine in the other order: both pass and
#               run.sh converts the sample
#   ci          .ci/run runs test.sh, then the Windows build and tests (windows.sh all), and
#               prints the time of each stage
#   failing     a failing test fails test.sh and its temporary HOMEs are still removed
#   none        a build that holds no test fails test.sh
#   unlabelled  a test without a label fails test.sh (it would fall out of "ctest -L unit")
#   format      format.sh --check passes formatted files, fails on a file formatted otherwise
#               and names it (tracked by git or new), and format.sh formats it
# Usage: scripts_test.sh SCENARIO SOURCE_DIR
set -euo pipefail
scenario="$1"
source_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/.ci" "$work/bin" "$work/tmp"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/test.sh" "$source_dir/scripts/stages.sh" \
   "$source_dir/scripts/format.sh" "$tree/scripts/"
cp "$source_dir/.ci/run" "$tree/.ci/"
cp "$here/fixture/CMakeLists.txt" "$tree/"
# The stand-ins for the machine's set-up and the Windows build record that they ran.
printf '#!/bin/sh\necho deps >> "$FIXTURE_LOG"\n' > "$tree/scripts/deps.sh"
printf '#!/bin/sh\necho "windows $*" >> "$FIXTURE_LOG"\n' > "$tree/scripts/windows.sh"
# The virtual display is not needed here: run the command after xvfb-run's options.
cat > "$work/bin/xvfb-run" <<'STUB'
#!/bin/sh
while [ $# -gt 0 ]; do
    case "$1" in
        -a) shift ;;
        -s) shift 2 ;;
        *) break ;;
    esac
done
exec "$@"
STUB
chmod +x "$tree/scripts/deps.sh" "$tree/scripts/windows.sh" "$work/bin/xvfb-run"

export PATH="$work/bin:$PATH" TMPDIR="$work/tmp" FIXTURE_LOG="$work/log"
unset DISPLAY WAYLAND_DISPLAY FIXTURE_FAIL FIXTURE_NO_TESTS FIXTURE_UNLABELLED TARNQUIL_WINDOWS
unset TARNQUIL_STAGE_LOG CI
touch "$FIXTURE_LOG"

fail() {
    echo "FAIL: $*" >&2
    echo "--- what ran:" >&2
    cat "$FIXTURE_LOG" >&2
    exit 1
}

# Runs one of the tree's scripts with the arguments that follow, its output kept in
# $work/NAME.out; fails the scenario when the script fails.
must_pass() {
    local name
    name="$(basename "$1")"
    "$tree/$1" "${@:2}" > "$work/$name.out" 2>&1 || { cat "$work/$name.out"; fail "$* failed"; }
}

# The lines of the log, one word each, joined by spaces: "deps Release Debug ...".
ran() {
    sed 's/ .*//' "$FIXTURE_LOG" | paste -sd ' '
}

case "$scenario" in
both)
    must_pass scripts/run.sh
    must_pass scripts/test.sh
    [ "$(ran)" = "deps convert deps Release Debug RelWithDebInfo RelWithDebInfo" ] ||
        fail "expected run.sh's set-up and conversion, then test.sh's set-up and the builds' tests"
    grep -qx "Release " "$FIXTURE_LOG" || fail "no test ran in the Release build after run.sh"
    grep -qx "Debug address,undefined" "$FIXTURE_LOG" || fail "no test ran in the sanitizer build"
    [ "$(grep -cx "RelWithDebInfo thread" "$FIXTURE_LOG")" = 2 ] ||
        fail "the thread build did not run its unit and its window tests"
    ;;
testfirst)
    must_pass scripts/test.sh
    must_pass scripts/run.sh
    [ "$(ran)" = "deps Release Debug RelWithDebInfo RelWithDebInfo deps convert" ] ||
        fail "expected test.sh's set-up and the builds' tests, then run.sh's ones"
    ;;
ci)
    must_pass .ci/run
    [ "$(ran)" = "deps Release Debug RelWithDebInfo RelWithDebInfo windows" ] ||
        fail "expected test.sh's set-up and the builds' tests, then the Windows build"
    [ "$(tail -n 1 "$FIXTURE_LOG")" = "windows all" ] || fail "windows.sh was not asked for all"
    for stage in deps "Release build" "Release tests" "sanitizer build" "sanitizer tests" \
        "thread sanitizer build" "thread sanitizer tests"; do
        grep -q "^$stage	[0-9][0-9]*	[0-9][0-9]*$" "$work/run.out" ||
            { cat "$work/run.out"; fail "no time printed for the stage '$stage'"; }
    done
    ;;
failing)
    if FIXTURE_FAIL=1 "$tree/scripts/test.sh" > "$work/test.out" 2>&1; then
        fail "test.sh passed although a test failed"
    fi
    grep -qx "Release " "$FIXTURE_LOG" || fail "the failing test never ran"
    left="$(ls -A "$TMPDIR")"
    [ -z "$left" ] || fail "temporary folders left behind: $left"
    ;;
none)
    if FIXTURE_NO_TESTS=1 "$tree/scripts/test.sh" > "$work/test.out" 2>&1; then
        fail "test.sh passed a build without tests"
    fi
    ;;
unlabelled)
    if FIXTURE_UNLABELLED=1 "$tree/scripts/test.sh" > "$work/test.out" 2>&1; then
        fail "test.sh passed a build with a test that has no label"
    fi
    grep -q "without a label" "$work/test.out" && grep -q "Record" "$work/test.out" ||
        { cat "$work/test.out"; fail "test.sh did not name the test without a label"; }
    left="$(ls -A "$TMPDIR")"
    [ -z "$left" ] || fail "temporary files left behind: $left"
    ;;
format)
    cp "$source_dir/.clang-format" "$tree/"
    mkdir -p "$tree/core" "$tree/build/release"
    printf 'int Twice(int value) {\n    return 2 * value;\n}\n' > "$tree/core/Good.cpp"
    printf '#pragma once\n\nint Twice(int value);\n' > "$tree/core/Good.h"
    # A build folder's files are not ours.
    printf 'int  Generated( ){return 0;}\n' > "$tree/build/release/Generated.cpp"
    must_pass scripts/format.sh --check
    git -C "$tree" init -q
    git -C "$tree" add core CMakeLists.txt
    printf 'build/\n' > "$tree/.gitignore"
    must_pass scripts/format.sh --check
    # Tracked and changed, and new (not yet added): both are looked at.
    printf 'int  Twice( int value ) {return 2*value;}\n' > "$tree/core/Good.cpp"
    printf 'int Thrice(int value)\n{\n    return 3 * value;\n}\n' > "$tree/core/New.cpp"
    status=0
    "$tree/scripts/format.sh" --check > "$work/check.out" 2>&1 || status=$?
    [ "$status" -eq 1 ] ||
        { cat "$work/check.out"; fail "--check gave $status, not 1, on files formatted otherwise"; }
    for name in core/Good.cpp core/New.cpp; do
        grep -qx "  $name" "$work/check.out" ||
            { cat "$work/check.out"; fail "--check did not name $name"; }
    done
    if grep -q "Good.h\|Generated" "$work/check.out"; then
        cat "$work/check.out"
        fail "--check named a formatted or a build folder's file"
    fi
    must_pass scripts/format.sh
    formatted="$(printf 'int Twice(int value) {\n    return 2 * value;\n}')"
    [ "$(cat "$tree/core/Good.cpp")" = "$formatted" ] ||
        fail "format.sh did not format core/Good.cpp"
    must_pass scripts/format.sh --check
    [ "$(cat "$tree/build/release/Generated.cpp")" = "int  Generated( ){return 0;}" ] ||
        fail "format.sh formatted a build folder's file"
    ;;
*)
    echo "unknown scenario: $scenario" >&2
    exit 2
    ;;
esac
echo "ok: $scenario"
