#!/usr/bin/env bash
# Goes through the setup's pages as a person does, under Wine on the X display in $DISPLAY:
# Return on each page takes its default button (次へ, インストール, then 完了 with both boxes of
# the last page as they come, ticked). Passes when that last page has started the dialog and
# shown the readme: both windows appear. They are closed again; the installation is left for
# the caller to remove.
#
#   check-setup-pages.sh SETUP.EXE 'C:\folder'
set -euo pipefail
setup="$1"
folder="$2"
dialog_title="数値地図 ＞ ＶＲＭＬ(1.0) 変換"
setup_title="$dialog_title セットアップ"
readme_title="はじめにお読みください.txt - メモ帳"

# Every Windows opens a .txt file with Notepad; a Wine prefix has the program's entry but not the
# extension's, without which the readme would open in nothing.
wine reg add 'HKLM\Software\Classes\.txt' /ve /d txtfile /f > /dev/null 2>&1

# The names of the shown windows, one a line.
shown_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2> /dev/null); do
        xdotool getwindowname "$id" 2> /dev/null || true
    done
}

# The first shown window whose name starts with title (the setup's pages add their own words
# after it, or a blank), read as the window names itself: a search by name takes a pattern,
# and the title's parentheses are a pattern's.
window_titled() {
    local id name
    for id in $(xdotool search --onlyvisible --name . 2> /dev/null); do
        name="$(xdotool getwindowname "$id" 2> /dev/null || true)"
        if [ "${name#"$1"}" != "$name" ]; then
            echo "$id"
            return 0
        fi
    done
    return 0
}

wine "$setup" "/D=$folder" > /dev/null 2>&1 &
started=false
read_me=false
for _ in $(seq 60); do
    names="$(shown_windows)"
    grep -qxF "$dialog_title" <<< "$names" && started=true
    grep -qxF "$readme_title" <<< "$names" && read_me=true
    if $started && $read_me; then break; fi
    # A key pressed while a page is still being drawn, or while the files are copied, does
    # nothing; the next round presses it again.
    id="$(window_titled "$setup_title")"
    if [ -n "$id" ]; then
        xdotool windowfocus "$id" 2> /dev/null || true
        xdotool key Return 2> /dev/null || true
    fi
    sleep 2
done
for program in tarnquil.exe notepad.exe "$(basename "$setup")"; do
    wine taskkill /F /IM "$program" > /dev/null 2>&1 || true
done
wait || true
$started || { echo "the setup's last page did not start the dialog" >&2; exit 1; }
$read_me || { echo "the setup's last page did not show the readme" >&2; exit 1; }
echo "the setup's last page started the dialog and showed the readme"
