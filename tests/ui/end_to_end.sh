#!/usr/bin/env bash
# Drives the built desktop program with real input events (XTEST through xdotool) on the X
# display in DISPLAY, as a user at the keyboard would, and checks what it leaves behind.
#
#   end_to_end.sh SCENARIO TARNQUIL GENMESH CONVERT
#
# Scenarios:
#   convert  space on "入力", a mesh file typed into the platform's open chooser, Tab and space
#            to "出力", a path typed into the save chooser; the file must be a whole VRML file
#            and equal to what tarnquil-convert writes with its defaults; then Tab and space
#            on "終了" must end the program with status 0.
#   escape   Escape must end the program with status 0.
#   return   Return on "終了" must not end the program (Return only moves the focus); Escape
#            then ends it with status 0.
#   close    the window manager's close request (what the close box and Alt+F4 send) must end
#            the program with status 0.
#
# Every wait is bounded; the program is always ended and the scratch folder removed.
set -euo pipefail

scenario="${1:?scenario}"
tarnquil="${2:?path of tarnquil}"
genmesh="${3:?path of tarnquil-genmesh}"
convert="${4:?path of tarnquil-convert}"

if [ -z "${DISPLAY:-}" ]; then
    echo "end_to_end.sh: needs an X display (scripts/test.sh runs the tests under xvfb-run)" >&2
    exit 1
fi
command -v xdotool > /dev/null || { echo "end_to_end.sh: xdotool is missing" >&2; exit 1; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarnquil-e2e-XXXXXX")"
program_pid=""

finish() {
    local status=$?
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2> /dev/null; then
        kill "$program_pid" 2> /dev/null || true
        sleep 0.2
        kill -9 "$program_pid" 2> /dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -s "$scratch/program.log" ]; then
        echo "--- what the program printed:" >&2
        grep -v "dconf" "$scratch/program.log" | tail -20 >&2 || true
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap finish EXIT

fail() {
    echo "FAILED ($scenario): $*" >&2
    exit 1
}

# The program's settings stores and caches stay in the scratch folder; the toolkit keeps its
# chooser settings in memory instead of starting a settings daemon.
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$HOME"

# The toolkit's windows carry their Japanese titles only in _NET_WM_NAME, which this xdotool's
# "search --name" does not look at; getwindowname does. Prints the id of the first visible
# window of the program whose title contains $1, waiting at most $2 seconds.
wait_window() {
    local title="$1" deadline=$((SECONDS + $2)) id
    while [ "$SECONDS" -lt "$deadline" ]; do
        for id in $(xdotool search --onlyvisible --pid "$program_pid" --classname . 2> /dev/null); do
            if [[ "$(xdotool getwindowname "$id" 2> /dev/null)" == *"$title"* ]]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Waits at most $2 seconds for window $1 to go away (closed or unmapped).
wait_gone() {
    local id="$1" deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xdotool search --onlyvisible --pid "$program_pid" --classname . 2> /dev/null | grep -qx "$id" || return 0
        sleep 0.1
    done
    return 1
}

# Gives window $1 the keyboard focus. Without a window manager nobody else does; with one,
# activation is the polite way and the plain focus the fallback.
focus() {
    local id="$1" attempt
    for attempt in 1 2 3 4 5; do
        timeout 3 xdotool windowactivate --sync "$id" > /dev/null 2>&1 ||
            timeout 3 xdotool windowfocus --sync "$id" > /dev/null 2>&1 || true
        if [ "$(xdotool getwindowfocus 2> /dev/null)" = "$id" ]; then
            sleep 0.3  # let the toolkit take in the focus change before keys arrive
            return 0
        fi
        sleep 0.2
    done
    fail "window $id did not take the keyboard focus"
}

# Sends window $1 the close request that a window manager sends for the close box or Alt+F4
# (WM_PROTOCOLS / WM_DELETE_WINDOW), straight through Xlib, so no window manager is needed.
request_close() {
    python3 - "$1" << 'PYTHON'
import ctypes
import sys

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XInternAtom.restype = ctypes.c_ulong
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
event.xclient.data[1] = 0  # CurrentTime
if not xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
    sys.exit("the close request was not sent")
xlib.XFlush(display)
xlib.XCloseDisplay(display)
PYTHON
}

start_program() {
    "$tarnquil" > "$scratch/program.log" 2>&1 &
    program_pid=$!
    dialog="$(wait_window "数値地図 ＞ ＶＲＭＬ(1.0) 変換" 20)" || fail "the dialog did not appear"
    focus "$dialog"
}

# Waits at most $1 seconds for the program to end; fails unless its exit status is 0.
expect_exit_zero() {
    local deadline=$((SECONDS + $1)) status
    while kill -0 "$program_pid" 2> /dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill -0 "$program_pid" 2> /dev/null && fail "the program was still running after $1 s"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

case "$scenario" in
convert)
    "$genmesh" --cols 120 --rows 90 --coast --seed 5 "$scratch/hakone.mem" > /dev/null
    output="$scratch/written model.wrl"
    start_program

    # The focus starts on "入力". Return is taken by the dialog, space presses the button.
    xdotool key space
    chooser="$(wait_window "数値地図ファイル選択" 15)" || fail "space on 入力 opened no open chooser"
    focus "$chooser"
    xdotool key ctrl+l
    sleep 0.3
    xdotool type --delay 10 "$scratch/hakone.mem"
    sleep 0.3
    xdotool key Return
    wait_gone "$chooser" 15 || fail "the open chooser did not close"

    # "出力" opens its chooser only when the file loaded, so the save chooser is the sign.
    focus "$dialog"
    xdotool key Tab
    sleep 0.2
    xdotool key space
    saver="$(wait_window "VRML(1.0)ファイル保存" 15)" ||
        fail "Tab and space to 出力 opened no save chooser (did the file load?)"
    focus "$saver"
    xdotool key ctrl+a
    xdotool type --delay 10 "$output"
    sleep 0.3
    xdotool key Return
    wait_gone "$saver" 15 || fail "the save chooser did not close"

    deadline=$((SECONDS + 20))
    while [ ! -s "$output" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    [ -s "$output" ] || fail "no file was written at $output"
    [ "$(head -c 16 "$output")" = "#VRML V1.0 ascii" ] || fail "the file does not start with the VRML header"
    [ "$(tail -c 2 "$output" | od -An -c | tr -d ' ')" = "}\n" ] || fail "the file does not end with }"
    "$convert" -o "$scratch/reference.wrl" "$scratch/hakone.mem" 2> /dev/null
    cmp "$scratch/reference.wrl" "$output" > /dev/null ||
        fail "the dialog's file differs from tarnquil-convert's with the same (default) settings"

    # The focus is back on "出力"; the next stop is "終了".
    focus "$dialog"
    xdotool key Tab
    sleep 0.2
    xdotool key space
    expect_exit_zero 15
    ;;
escape)
    start_program
    xdotool key Escape
    expect_exit_zero 15
    ;;
return)
    start_program
    # "入力", "出力", then "終了", the default button.
    xdotool key Tab
    sleep 0.2
    xdotool key Tab
    sleep 0.2
    xdotool key Return
    sleep 1.5
    kill -0 "$program_pid" 2> /dev/null || fail "Return on 終了 ended the program"
    wait_window "数値地図 ＞ ＶＲＭＬ(1.0) 変換" 1 > /dev/null || fail "Return on 終了 closed the dialog"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
close)
    start_program
    request_close "$dialog" || fail "could not send the close request"
    expect_exit_zero 15
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "passed: $scenario"
