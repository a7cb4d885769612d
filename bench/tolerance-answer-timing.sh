#!/usr/bin/env bash
# The time to the first visible answer after a tolerance is typed into the preview's 許容誤差
# field, for the dialog program of this build and of a reference build side by side in one run,
# as a user sees it: the program started on the 2250 x 1500 DEM5A mosaic of generated hills
# (bench/dem-zip.py ... hills), the field reached with Tab and the bound typed with real keys
# (xdotool) in a virtual X server, then the figures' part of the preview window read back from
# the screen every few hundredths of a second. "first" is the first change there after Return
# (with the worker: the figures greyed under "計算中…"; a program that works in its handler shows
# nothing until its figures), "figures" the last (the new figures shown); each to within one
# reading of the screen (some 40 ms).
#   bench/tolerance-answer-timing.sh REFERENCE_BUILD [BUILD [BOUND [RUNS]]]
#       (BUILD default build/release; BOUND default 0.2 m; RUNS default 3)
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
reference="$1"
build="${2:-build/release}"
bound="${3:-0.2}"
runs="${4:-3}"
for tool in xvfb-run xdotool import; do
    command -v "$tool" > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done
for dir in "$reference" "$build"; do
    [ -x "$dir/ui/tarnquil" ] || { echo "missing $dir/ui/tarnquil" >&2; exit 1; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
zip="$scratch/FG-GML-5238-74-DEM5A.zip"
python3 bench/dem-zip.py "$zip" all hills

# One run of the program at $1: prints "first figures" in milliseconds.
cat > "$scratch/run.sh" <<'RUN'
#!/usr/bin/env bash
set -uo pipefail
program="$1" zip="$2" bound="$3"
HOME="$(mktemp -d)" GSETTINGS_BACKEND=memory "$program" "$zip" > /dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --pid "$pid" --classname . 2>/dev/null); do
        [ "$(xdotool getwindowname "$w")" = "プレビュー" ] && window="$w"
    done
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no preview window" >&2; kill "$pid"; exit 1; }
sleep 3  # the load's figures and model shown
eval "$(xdotool getwindowgeometry --shell "$window")"
# Beside a dialog on this screen the window is a column: the figures' lines lie between the
# area field and the print fields (both left out: their carets blink).
top=$((Y + HEIGHT * 73 / 100))
height=$((HEIGHT * 905 / 1000 - HEIGHT * 73 / 100))
read_screen() {
    import -window root -crop "${WIDTH}x${height}+${X}+${top}" rgb:- 2> /dev/null | md5sum
}
# From the 3D view, which has the focus when the window is activated, Tab goes through the top
# view, 全体, the area field and the two print fields to 許容誤差.
xdotool windowfocus --sync "$window"
sleep 0.3
for _ in 1 2 3 4 5 6; do xdotool key Tab; sleep 0.05; done
xdotool type --delay 30 "$bound"
sleep 0.5
before="$(read_screen)"
start=$(date +%s%N)
xdotool key Return
first=0 last=0 shown="$before" changed=$start
while :; do
    now_shown="$(read_screen)"
    now=$(date +%s%N)
    if [ "$now_shown" != "$shown" ]; then
        shown="$now_shown"
        changed=$now
        [ "$first" = 0 ] && first=$(( (now - start) / 1000000 ))
        last=$(( (now - start) / 1000000 ))
    fi
    # Settled: nothing changed for three seconds (or a minute went by).
    [ "$first" != 0 ] && [ $(( (now - changed) / 1000000 )) -gt 3000 ] && break
    [ $(( (now - start) / 1000000 )) -gt 60000 ] && break
done
kill "$pid"
wait "$pid" 2> /dev/null
echo "$first $last"
RUN
chmod +x "$scratch/run.sh"

echo "load: $(uptime)"
echo "bound $bound m on the 2250 x 1500 mosaic; ms after Return, $runs runs each"
printf '%-40s %-24s %s\n' "program" "first visible answer" "figures shown"
for dir in "$reference" "$build"; do
    firsts=() lasts=()
    for _ in $(seq 1 "$runs"); do
        read -r first last < <(xvfb-run -a -s "-screen 0 1280x1024x24" \
                                   "$scratch/run.sh" "$dir/ui/tarnquil" "$zip" "$bound")
        firsts+=("$first")
        lasts+=("$last")
    done
    printf '%-40s %-24s %s\n' "$dir" "${firsts[*]}" "${lasts[*]}"
done
