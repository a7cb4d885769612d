#!/usr/bin/env bash
# Drives the built desktop program with real input events (XTEST through xdotool) on the X
# display in DISPLAY, as a user at the keyboard would, and checks what it leaves behind.
#
#   end_to_end.sh SCENARIO TARNQUIL GENMESH CONVERT [DEM_DOCUMENT]
#
# Scenarios:
#   convert  space on "入力", a mesh file's name typed into the platform's open chooser, Tab and
#            space to "出力", a new name typed into the save chooser; the file must be a whole VRML file
#            and equal to what tarnquil-convert writes with its defaults; then Tab and space
#            on "終了" must end the program with status 0, leaving nothing in HOME.
#   dem      a zip archive holding the 基盤地図情報 DEM document DEM_DOCUMENT, opened by typing
#            its name into the open chooser, then written through the save chooser; the file
#            must equal what tarnquil-convert writes from the same zip.
#   settings every setting made with keys after the load (Tab through the controls, sizes
#            typed, sliders moved with Home, End and the arrows, boxes toggled with space), then
#            Return, which must take the focus to "出力", and space; the file must equal what
#            tarnquil-convert writes with the same settings.
#   escape   Escape must end the program with status 0.
#   smoke    the dialog appears with its caption; a picture of the screen goes to the file
#            TARNQUIL_E2E_PICTURE names; Escape must end the program with status 0.
#   return   Return on "終了" must not end the program (Return only moves the focus); Escape
#            then ends it with status 0.
#   close    the window manager's close request (what the close box and Alt+F4 send) must end
#            the program with status 0.
#   help     in the C locale, F1 must open the help viewer with its caption in Japanese
#            ("ヘルプ: " and the page's title) beside the dialog, not over it, at least 640
#            pixels wide and on the screen, with the keyboard focus; a click on it and its
#            activation must give it the focus back from the dialog, and Escape in it close it
#            alone; Escape in the dialog must then end the program with status 0.
#   sliderkeys Home and End pressed on the intensity and the height-factor slider: the
#            dialog must look the same before and after the focus has moved away and back
#            (the thumb drawn where the value puts it, not left at its old place).
#   open     the desktop entry's command (its Exec line, from the file TARNQUIL_E2E_DESKTOP_ENTRY
#            names) run for two 基盤地図情報 DEM documents side by side, made from
#            DEM_DOCUMENT, as a desktop opens files with the program: the dialog must load them
#            joined, and the file written through the save chooser must equal what
#            tarnquil-convert --merge writes from the same two documents.
#   saveover a mesh file loaded through the open chooser, then in the save chooser the name of a
#            link to it typed and GTK's question whether to replace it answered yes: the program
#            must refuse with a message box of its own, and the mesh file, the link and the
#            folder stay as they were; the dialog goes on, Escape ends it with status 0.
#   helpclose F1, then the help viewer's close request: the viewer must go and the dialog stay;
#            F1 must bring the viewer back, and Escape in the dialog end the program with
#            status 0.
#
# Every wait is bounded; the program is always ended and the scratch folder removed. With
# TARNQUIL_E2E_FAILURE_DIR set, a failure leaves a picture of the screen there. With
# TARNQUIL_E2E_LAUNCHER set (Wine, for the Windows build), the program is started through it.
# Run through with_window_manager.sh, the scenarios meet a window manager as users do.
set -euo pipefail

scenario="${1:?scenario}"
tarnquil="$(realpath "${2:?path of tarnquil}")"
genmesh="$(realpath "${3:?path of tarnquil-genmesh}")"
convert="$(realpath "${4:?path of tarnquil-convert}")"
dem_document="${5:-}"

if [ -z "${DISPLAY:-}" ]; then
    echo "end_to_end.sh: needs an X display (scripts/test.sh runs the tests under xvfb-run)" >&2
    exit 1
fi
command -v xdotool > /dev/null || { echo "end_to_end.sh: xdotool is missing" >&2; exit 1; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tarnquil-e2e-XXXXXX")"
maps="$scratch/maps"
mkdir -p "$maps"
program_pid=""
holder_pid=""

finish() {
    local status=$?
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2> /dev/null; then
        kill "$program_pid" 2> /dev/null || true
        sleep 0.2
        kill -9 "$program_pid" 2> /dev/null || true
    fi
    if [ "$status" -ne 0 ] && [ -n "${TARNQUIL_E2E_FAILURE_DIR:-}" ] && command -v import > /dev/null; then
        # What the screen showed, for whoever reads the failure.
        local shot="$TARNQUIL_E2E_FAILURE_DIR/end_to_end-$scenario-failure.png"
        import -window root "$shot" 2> /dev/null && echo "screen at the failure: $shot" >&2
    fi
    if [ "$status" -ne 0 ] && [ -s "$scratch/program.log" ]; then
        echo "--- what the program printed:" >&2
        grep -v "dconf" "$scratch/program.log" | tail -20 >&2 || true
    fi
    if [ -n "$holder_pid" ]; then
        kill "$holder_pid" 2> /dev/null || true
        wait "$holder_pid" 2> /dev/null || true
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
        kill -0 "$program_pid" 2> /dev/null || return 1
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

# Fails unless window $1 has the keyboard focus within a few seconds; $2 says what gave it.
expect_focus() {
    local id="$1" deadline=$((SECONDS + 5))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(xdotool getwindowfocus 2> /dev/null)" = "$id" ] && return 0
        sleep 0.1
    done
    fail "$2 did not give window $id the keyboard focus (it is on $(xdotool getwindowfocus 2> /dev/null))"
}

# A virtual X server resets itself whenever its last client leaves and refuses connections
# meanwhile, so a program started just after another one ended may find no display. One
# connection held open for the whole run keeps the server from resetting; it is opened
# (retrying through a reset already under way) before anything else talks to the server.
hold_display() {
    python3 - "$scratch/display-held" << 'PYTHON' &
import ctypes
import sys
import time

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
for attempt in range(100):
    if xlib.XOpenDisplay(None):
        break
    time.sleep(0.1)
else:
    sys.exit("cannot open the display")
open(sys.argv[1], "w").close()
time.sleep(3600)
PYTHON
    holder_pid=$!
    local deadline=$((SECONDS + 15))
    while [ ! -e "$scratch/display-held" ]; do
        kill -0 "$holder_pid" 2> /dev/null || fail "cannot open the display $DISPLAY"
        [ "$SECONDS" -lt "$deadline" ] || fail "the display $DISPLAY did not accept a connection"
        sleep 0.1
    done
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

# Writes the pixels window $1 shows into the file $2 (the X server's raw image), through Xlib.
grab_window() {
    python3 - "$1" "$2" << 'PYTHON'
import ctypes
import sys

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("rest", ctypes.c_long * 32)]


xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]


class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int)]


xlib.XGetImage.restype = ctypes.POINTER(Image)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
attributes = Attributes()
if not xlib.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
    sys.exit("no such window")
image = xlib.XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                       0xFFFFFFFF, 2)  # ZPixmap
if not image:
    sys.exit("cannot read the window")
pixels = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * attributes.height)
open(sys.argv[2], "wb").write(pixels)
PYTHON
}

start_program() {
    # The choosers open in the program's working folder, the one that holds the mesh file,
    # so names are typed without a folder: a long path typed into a chooser races its
    # completion of folder names. Arguments go to the program.
    local launcher=()
    [ -z "${TARNQUIL_E2E_LAUNCHER:-}" ] || launcher=("$TARNQUIL_E2E_LAUNCHER")
    (cd "$maps" && exec "${launcher[@]}" "$tarnquil" "$@") > "$scratch/program.log" 2>&1 &
    program_pid=$!
    dialog="$(wait_window "数値地図 ＞ ＶＲＭＬ(1.0) 変換" 60)" || fail "the dialog did not appear"
    focus "$dialog"
}

# With the focus on "入力": opens the open chooser with space and loads the file named $1 in
# the program's working folder through the chooser's location field.
load_by_keyboard() {
    xdotool key space
    chooser="$(wait_window "数値地図ファイル選択" 15)" || fail "space on 入力 opened no open chooser"
    focus "$chooser"
    xdotool key ctrl+l
    sleep 0.3
    xdotool type --delay 10 "$1"
    sleep 0.3
    xdotool key Return
    wait_gone "$chooser" 15 || fail "the open chooser did not close"
    focus "$dialog"
}

# With the focus on "出力": opens the save chooser with space (it opens only when a file is
# loaded), types the name $1 over the proposed one and waits for the file in the working folder.
save_by_keyboard() {
    xdotool key space
    saver="$(wait_window "VRML(1.0)ファイル保存" 15)" ||
        fail "space on 出力 opened no save chooser (did the file load?)"
    focus "$saver"
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    sleep 0.3
    xdotool key Return
    wait_gone "$saver" 15 || fail "the save chooser did not close"
    # The file is complete once its size stops changing.
    local deadline=$((SECONDS + 20)) size=-1 last=-2
    while [ "$SECONDS" -lt "$deadline" ]; do
        size="$(stat -c %s "$maps/$1" 2> /dev/null || echo -1)"
        [ "$size" -gt 0 ] && [ "$size" = "$last" ] && break
        last="$size"
        sleep 0.2
    done
    [ "$size" -gt 0 ] || fail "no file was written at $maps/$1"
}

# Prints the id of the first visible window of the program that is none of $2..., waiting at
# most $1 seconds.
wait_other_window() {
    local deadline=$((SECONDS + $1)) id known
    shift
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$program_pid" 2> /dev/null || return 1
        for id in $(xdotool search --onlyvisible --pid "$program_pid" --classname . 2> /dev/null); do
            for known in "$@"; do [ "$id" = "$known" ] && continue 2; done
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    return 1
}

# Fails unless the file $1 equals the file $2 that tarnquil-convert wrote, showing where the
# two begin to differ.
expect_same_file() {
    if ! cmp -s "$2" "$1"; then
        echo "--- the dialog's file (<) against tarnquil-convert's (>), first lines:" >&2
        diff <(head -c 600 "$1") <(head -c 600 "$2") >&2 || true
        fail "$3"
    fi
}

# Moves the focus to the next control.
tab() {
    xdotool key Tab
    sleep 0.2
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

# Fails if the program left anything in HOME. The toolkit's open and save choosers make an
# empty recently-used list and a few empty folders of their own even with recent files off;
# those may stay as long as the list names none of the files $@.
expect_home_untouched() {
    local file name
    while IFS= read -r -d '' file; do
        [ "${file#"$HOME"/}" = ".local/share/recently-used.xbel" ] ||
            fail "the program left ${file#"$HOME"/} in HOME"
        for name in "$@"; do
            ! grep -qF "$(printf '%s' "$name" | sed 's/ /%20/g')" "$file" ||
                fail "the toolkit's recently-used list names $name"
        done
    done < <(find "$HOME" -type f -print0)
}

hold_display
case "$scenario" in
convert)
    "$genmesh" --cols 120 --rows 90 --coast --seed 5 "$maps/hakone.mem" > /dev/null
    output="$maps/written model.wrl"
    start_program

    # The focus starts on "入力". Return is taken by the dialog, space presses the button.
    load_by_keyboard hakone.mem
    # "出力" is the next stop.
    xdotool key Tab
    sleep 0.2
    save_by_keyboard "written model.wrl"
    [ "$(head -c 16 "$output")" = "#VRML V1.0 ascii" ] || fail "the file does not start with the VRML header"
    [ "$(tail -c 2 "$output" | od -An -c | tr -d ' ')" = "}\n" ] || fail "the file does not end with }"
    "$convert" -o "$scratch/reference.wrl" "$maps/hakone.mem" 2> /dev/null
    expect_same_file "$output" "$scratch/reference.wrl" \
        "the dialog's file differs from tarnquil-convert's with the same (default) settings"

    # The focus is back on "出力"; the next stop is "終了".
    focus "$dialog"
    xdotool key Tab
    sleep 0.2
    xdotool key space
    expect_exit_zero 15
    expect_home_untouched hakone.mem "written model.wrl"
    ;;
dem)
    [ -f "$dem_document" ] || fail "no DEM document given"
    python3 - "$dem_document" "$maps/FG-GML-5238-74-DEM5A.zip" << 'PYTHON'
import os
import sys
import zipfile

with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as archive:
    archive.write(sys.argv[1], os.path.basename(sys.argv[1]))
PYTHON
    start_program
    load_by_keyboard FG-GML-5238-74-DEM5A.zip
    xdotool key Tab
    sleep 0.2
    save_by_keyboard "dem model.wrl"
    "$convert" -o "$scratch/reference.wrl" "$maps/FG-GML-5238-74-DEM5A.zip" 2> /dev/null
    expect_same_file "$maps/dem model.wrl" "$scratch/reference.wrl" \
        "the dialog's model of the zip differs from tarnquil-convert's"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
settings)
    "$genmesh" --cols 120 --rows 90 --coast --seed 9 "$maps/hakone.mem" > /dev/null
    start_program
    load_by_keyboard hakone.mem
    # The tab order is the template's: 入力, 出力, 終了, 指定, 解除, the two size edits, the
    # three light sliders, 法線データ出力, テクスチャ座標出力, the height-factor slider,
    # 海のポリゴン出力, 段彩図テクスチャ.
    tab; tab; tab; tab; tab
    xdotool key ctrl+a
    xdotool type "abc"        # columns: no number, so 10 once the edit is left
    tab
    xdotool key ctrl+a
    xdotool type "45"         # rows
    tab
    xdotool key Home Right Right Right Right Right Right Right  # intensity 7
    tab
    xdotool key Left Left Left  # azimuth 177
    tab
    xdotool key End Left Left Left Left Left  # altitude 85
    tab
    xdotool key space         # normals on
    tab
    tab
    xdotool key Right Right Right Right Right  # height factor 15: 1.5
    tab
    xdotool key space         # sea triangles off
    sleep 0.2
    # Return does not press the default button: it takes the focus to "出力".
    xdotool key Return
    sleep 0.3
    save_by_keyboard settings.wrl
    "$convert" --intensity 7 --azimuth 177 --altitude 85 --exaggeration 1.5 --size 10x45 \
        --normals --no-sea -o "$scratch/reference.wrl" "$maps/hakone.mem" 2> /dev/null
    expect_same_file "$maps/settings.wrl" "$scratch/reference.wrl" \
        "the dialog's file differs from tarnquil-convert's with the settings made by keys"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
open)
    [ -f "$dem_document" ] || fail "no DEM document given"
    entry="${TARNQUIL_E2E_DESKTOP_ENTRY:-}"
    [ -f "$entry" ] || fail "TARNQUIL_E2E_DESKTOP_ENTRY names no desktop entry"
    # The western tile as it is, and its eastern neighbour (the next mesh code).
    cp "$dem_document" "$maps/west.xml"
    sed 's|<mesh>52387400</mesh>|<mesh>52387401</mesh>|' "$dem_document" > "$maps/east.xml"
    cmp -s "$maps/west.xml" "$maps/east.xml" && fail "the DEM document is not of mesh 52387400"
    # The entry's command with the program's name and %F (the files, each a word) filled in.
    exec_line="$(sed -n 's/^Exec=//p' "$entry")"
    read -r -a words <<< "$exec_line"
    [ "${words[0]}" = tarnquil ] || fail "the desktop entry runs '${words[0]}', not tarnquil"
    files=()
    for word in "${words[@]:1}"; do
        if [ "$word" = "%F" ]; then
            files+=("$maps/west.xml" "$maps/east.xml")
        else
            fail "the desktop entry's command holds '$word' where the files belong"
        fi
    done
    [ ${#files[@]} -eq 2 ] || fail "the desktop entry's command takes no files (%F): $exec_line"
    start_program "${files[@]}"
    # The files load once the dialog is shown; "出力" opens its chooser only with a grid.
    sleep 1
    xdotool key Tab
    sleep 0.2
    save_by_keyboard "joined model.wrl"
    "$convert" --merge -o "$scratch/reference.wrl" "$maps/west.xml" "$maps/east.xml" 2> /dev/null
    expect_same_file "$maps/joined model.wrl" "$scratch/reference.wrl" \
        "the dialog's model of the files it was opened with differs from tarnquil-convert --merge's"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
saveover)
    "$genmesh" --cols 60 --rows 40 --seed 3 "$maps/hakone.mem" > /dev/null
    ln -s hakone.mem "$maps/model.wrl"
    cp "$maps/hakone.mem" "$scratch/hakone.before"
    listing="$(ls -l "$maps")"
    start_program
    load_by_keyboard hakone.mem
    # The load opens the preview beside the dialog; it is no window this scenario waits for.
    preview="$(wait_window "プレビュー" 15)" || fail "the load opened no preview window"
    focus "$dialog"
    xdotool key Tab
    sleep 0.2
    xdotool key space
    saver="$(wait_window "VRML(1.0)ファイル保存" 15)" ||
        fail "space on 出力 opened no save chooser (did the file load?)"
    focus "$saver"
    xdotool key ctrl+a
    xdotool type --delay 10 "model.wrl"
    sleep 0.3
    xdotool key Return
    # GTK asks whether to replace the file; its default answer replaces it.
    question="$(wait_other_window 15 "$dialog" "$saver" "$preview")" || fail "GTK did not ask to replace model.wrl"
    focus "$question"
    xdotool key Return
    wait_gone "$saver" 15 || fail "the save chooser did not close"
    message="$(wait_other_window 15 "$dialog" "$preview")" || fail "no message box refused saving over the input"
    [ "$(xdotool getwindowname "$message")" = "数値地図 ＞ ＶＲＭＬ(1.0) 変換" ] ||
        fail "the window that opened is titled '$(xdotool getwindowname "$message")'"
    focus "$message"
    xdotool key Return
    wait_gone "$message" 15 || fail "Return did not close the message box"
    cmp -s "$maps/hakone.mem" "$scratch/hakone.before" || fail "the input was written over"
    [ "$(ls -l "$maps")" = "$listing" ] || fail "the folder changed: $(ls -l "$maps")"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
escape)
    start_program
    xdotool key Escape
    expect_exit_zero 15
    ;;
smoke)
    [ -n "${TARNQUIL_E2E_PICTURE:-}" ] || fail "TARNQUIL_E2E_PICTURE names no file for the picture"
    start_program
    sleep 1  # let the dialog draw itself
    import -window root "$TARNQUIL_E2E_PICTURE" || fail "could not take the picture"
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
help)
    export LANG=C LC_ALL=C
    start_program
    xdotool key F1
    viewer="$(wait_window "ヘルプ: 数値地図 ＞ ＶＲＭＬ(1.0) 変換" 20)" ||
        fail "F1 opened no help viewer with a Japanese caption"
    # Beside the dialog: the two rectangles do not meet.
    eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D/')"
    eval "$(xdotool getwindowgeometry --shell "$viewer" | sed 's/^/V/')"
    if [ "$VX" -lt $((DX + DWIDTH)) ] && [ "$DX" -lt $((VX + VWIDTH)) ] &&
        [ "$VY" -lt $((DY + DHEIGHT)) ] && [ "$DY" -lt $((VY + VHEIGHT)) ]; then
        fail "the help viewer (${VWIDTH}x${VHEIGHT}+$VX+$VY) covers the dialog (${DWIDTH}x${DHEIGHT}+$DX+$DY)"
    fi
    # Wide enough for its contents beside a page whose lines all fit, and on the screen.
    [ "$VWIDTH" -ge 640 ] || fail "the help viewer opened ${VWIDTH} pixels wide"
    eval "$(xdotool getdisplaygeometry --shell | sed 's/^/S/')"
    [ "$VX" -ge 0 ] && [ $((VX + VWIDTH)) -le "$SWIDTH" ] && [ "$DX" -ge 0 ] &&
        [ $((DX + DWIDTH)) -le "$SWIDTH" ] ||
        fail "the help viewer (${VWIDTH}x${VHEIGHT}+$VX+$VY) or the dialog (${DWIDTH}x${DHEIGHT}+$DX+$DY) leaves the screen"
    # F1 hands the help the keyboard; a click on it and the window manager's activation
    # (or, without one, the X server's focus) give it back after the dialog had it.
    expect_focus "$viewer" "F1"
    focus "$dialog"
    xdotool mousemove $((VX + VWIDTH / 2)) $((VY + VHEIGHT / 2)) click 1
    expect_focus "$viewer" "a click on the help viewer"
    focus "$dialog"
    focus "$viewer"
    # Escape in the help hides the help alone.
    xdotool key Escape
    wait_gone "$viewer" 15 || fail "Escape in the help viewer did not close it"
    sleep 1
    kill -0 "$program_pid" 2> /dev/null || fail "Escape in the help viewer ended the program"
    wait_window "数値地図 ＞ ＶＲＭＬ(1.0) 変換" 1 > /dev/null || fail "Escape in the help viewer closed the dialog"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
sliderkeys)
    start_program
    # From "入力", the intensity slider is the eighth stop; the height-factor slider five stops
    # further. Each starts between its ends, or at one, so both keys move it.
    for stops in 7 5; do
        for _ in $(seq "$stops"); do tab; done
        for key in Home End; do
            xdotool key "$key"
            sleep 0.5
            grab_window "$dialog" "$scratch/pressed" || fail "cannot read the dialog's pixels"
            # Away and back: the slider lays itself out afresh.
            xdotool key Tab
            sleep 0.3
            xdotool key shift+Tab
            sleep 0.5
            grab_window "$dialog" "$scratch/settled" || fail "cannot read the dialog's pixels"
            cmp -s "$scratch/pressed" "$scratch/settled" ||
                fail "after $key (slider $stops stops on) the dialog looked different until the focus moved"
        done
    done
    xdotool key Escape
    expect_exit_zero 15
    ;;
helpclose)
    start_program
    xdotool key F1
    viewer="$(wait_window "ヘルプ: " 20)" || fail "F1 opened no help viewer"
    request_close "$viewer" || fail "could not send the close request"
    wait_gone "$viewer" 15 || fail "the help viewer did not close"
    sleep 1
    kill -0 "$program_pid" 2> /dev/null || fail "closing the help ended the program"
    wait_window "数値地図 ＞ ＶＲＭＬ(1.0) 変換" 1 > /dev/null || fail "closing the help closed the dialog"
    focus "$dialog"
    xdotool key F1
    wait_window "ヘルプ: " 20 > /dev/null || fail "F1 did not bring the help viewer back"
    focus "$dialog"
    xdotool key Escape
    expect_exit_zero 15
    ;;
*)
    fail "unknown scenario"
    ;;
esac
echo "passed: $scenario"
