#!/bin/sh
# render-page --lines after viewer commands on a structured book: the page's lines (without the
# span line) must equal a golden file, in every layout mode given.
# usage: structured_lines.sh RENDER_PAGE BOOK FONTS WORKDIR COMMANDS GOLDEN MODE...
render=$1
book=$2
fonts=$3
work=$4
commands=$5
golden=$6
shift 6
mkdir -p "$work" || exit 1
for mode in "$@"; do
    if ! "$render" "$book" "$work/page.png" --mode "$mode" --fonts "$fonts" --commands "$commands" --lines \
        >"$work/out.txt" 2>/dev/null; then
        echo "mode $mode: render-page failed"
        exit 1
    fi
    tail -n +2 "$work/out.txt" >"$work/lines.txt"
    if ! diff -u "$golden" "$work/lines.txt"; then
        echo "mode $mode: the lines differ from $golden"
        exit 1
    fi
done
