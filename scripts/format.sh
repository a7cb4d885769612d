#!/usr/bin/env bash
# Formats every C++ file of ours (.cpp, .h) with the project's .clang-format, in place; with
# --check changes nothing and fails, naming each file and what would change, when any file is
# formatted otherwise (a ctest test, labelled unit, runs that).
#
#   scripts/format.sh [--check]
#
# Our files are the ones git tracks or would track (new files included, build folders and other
# ignored files left out); outside a git checkout, every .cpp and .h but the build folders.
# clang-format 14 (Debian 12's) is the one the files are formatted with: another version
# formats some constructs otherwise, so it is refused.
# Exit status: 0 when formatted (or, with --check, already so), 1 when --check found a file
# formatted otherwise, 2 when clang-format 14 is not there or the usage is wrong.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
"") ;;
--check) check=true ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

tool=
for candidate in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
    if [ -n "$candidate" ] && command -v "$candidate" > /dev/null &&
        "$candidate" --version | grep -q 'version 14\.'; then
        tool="$candidate"
        break
    fi
done
if [ -z "$tool" ]; then
    echo "$0: clang-format 14 is needed (Debian 12's clang-format; scripts/deps.sh installs it)" >&2
    exit 2
fi

files=()
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    while IFS= read -r -d '' file; do
        [ -f "$file" ] && files+=("$file")  # a tracked file may be deleted in the work tree
    done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
                  -printf '%P\0')
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "$0: no .cpp or .h file found" >&2
    exit 2
fi

if ! $check; then
    "$tool" -i "${files[@]}"
    exit 0
fi
# One run over every file names each file formatted otherwise; what would change is shown
# for those.
status=0
report="$("$tool" --dry-run --Werror "${files[@]}" 2>&1)" || status=$?
if [ "$status" -eq 0 ]; then
    echo "${#files[@]} files follow .clang-format"
    exit 0
fi
mapfile -t off < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
                       <<< "$report" | sort -u)
if [ ${#off[@]} -eq 0 ]; then
    echo "$report" >&2
    echo "$0: $tool failed" >&2
    exit 2
fi
for file in "${off[@]}"; do
    diff -u --label "$file" --label "$file (formatted)" "$file" <("$tool" "$file") |
        head -n 40 >&2 || true
done
echo "formatted otherwise than .clang-format says (scripts/format.sh formats them):" >&2
printf '  %s\n' "${off[@]}" >&2
exit 1
