#!/usr/bin/env bash
# Runs a command with a window manager (openbox) managing the X display in DISPLAY, as a user's
# desktop has one, and ends the window manager afterwards; the command's exit status is the
# result. The front-end tests run both so and on a display without one: focus, stacking and
# modality differ between the two.
#
#   with_window_manager.sh COMMAND [ARGUMENTS...]
#
# Listing a test program's tests (--gtest_list_tests) needs no window manager: the command then
# runs as it is. A display that already has a window manager is refused, since the run would
# not be the one asked for; so is a window manager that does not come up or that ends before
# the command does.
set -euo pipefail

case " $* " in
*" --gtest_list_tests "*) exec "$@" ;;
esac

if [ -z "${DISPLAY:-}" ]; then
    echo "with_window_manager.sh: needs an X display" >&2
    exit 1
fi
command -v openbox > /dev/null || { echo "with_window_manager.sh: openbox is missing" >&2; exit 1; }
command -v xdotool > /dev/null || { echo "with_window_manager.sh: xdotool is missing" >&2; exit 1; }

# A window manager that keeps desktops answers their count; the display without one does not.
managed() {
    xdotool get_num_desktops > /dev/null 2>&1
}
if managed; then
    echo "with_window_manager.sh: the display $DISPLAY already has a window manager" >&2
    exit 1
fi

log="$(mktemp "${TMPDIR:-/tmp}/tarnquil-openbox-XXXXXX")"
wm_pid=""
finish() {
    local status=$?
    if [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2> /dev/null; then
        kill "$wm_pid" 2> /dev/null || true
        wait "$wm_pid" 2> /dev/null || true
    fi
    rm -f "$log"
    exit "$status"
}
trap finish EXIT

# A virtual X server that has just been reset refuses connections for a moment: a window
# manager that ends at once is started again.
for attempt in 1 2 3 4 5; do
    # No session manager; openbox itself starts no programs (only openbox-session would).
    openbox --sm-disable > "$log" 2>&1 &
    wm_pid=$!
    deadline=$((SECONDS + 10))
    while kill -0 "$wm_pid" 2> /dev/null && ! managed && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.1
    done
    managed && kill -0 "$wm_pid" 2> /dev/null && break
    kill "$wm_pid" 2> /dev/null || true
    wait "$wm_pid" 2> /dev/null || true
    wm_pid=""
    sleep 0.5
done
if [ -z "$wm_pid" ]; then
    echo "with_window_manager.sh: openbox did not come up on $DISPLAY:" >&2
    cat "$log" >&2
    exit 1
fi

status=0
"$@" || status=$?
if ! kill -0 "$wm_pid" 2> /dev/null; then
    echo "with_window_manager.sh: openbox ended before the command did:" >&2
    cat "$log" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
