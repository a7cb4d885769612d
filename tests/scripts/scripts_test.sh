#!/usr/bin/env bash
# Runs scripts/run.sh and scripts/test.sh on a stand-in project (fixture/) in a scratch copy
# of the scripts, with the real cmake and ctest, and checks what they leave:
#   both      run.sh then test.sh runs the tests in the Release and the sanitizer build, then
#             the Windows build and its tests (scripts/windows.sh all, a stand-in here)
#   failing   a failing test fails test.sh and its temporary HOMEs are still removed
#   none      a build that holds no test fails test.sh
# Usage: scripts_test.sh SCENARIO SOURCE_DIR
set -euo pipefail
scenario="$1"
source_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts" "$work/bin" "$work/tmp"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/test.sh" "$tree/scripts/"
cp "$here/fixture/CMakeLists.txt" "$tree/"
printf '#!/bin/sh\nexit 0\n' > "$tree/scripts/deps.sh"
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
unset DISPLAY WAYLAND_DISPLAY FIXTURE_FAIL FIXTURE_NO_TESTS TARNQUIL_WINDOWS
touch "$FIXTURE_LOG"

fail() {
    echo "FAIL: $*" >&2
    echo "--- tests that ran:" >&2
    cat "$FIXTURE_LOG" >&2
    exit 1
}

case "$scenario" in
both)
    "$tree/scripts/run.sh" > "$work/run.out" 2>&1 || { cat "$work/run.out"; fail "run.sh failed"; }
    "$tree/scripts/test.sh" > "$work/test.out" 2>&1 || { cat "$work/test.out"; fail "test.sh failed"; }
    grep -qx "Release " "$FIXTURE_LOG" || fail "no test ran in the Release build after run.sh"
    grep -qx "Debug address,undefined" "$FIXTURE_LOG" || fail "no test ran in the sanitizer build"
    [ "$(tail -n 1 "$FIXTURE_LOG")" = "windows all" ] ||
        fail "the Windows build and tests did not run last"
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
*)
    echo "unknown scenario: $scenario" >&2
    exit 2
    ;;
esac
echo "ok: $scenario"
