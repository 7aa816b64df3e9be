#!/bin/sh
# render-page on a structured book: the first line gives START END as ENTRY:OFFSET:UNIT, each
# page starts where the one before it ended, and --lines prints the page's lines after the span.
# usage: structured_span.sh RENDER_PAGE BOOK FONTS WORKDIR
render=$1
book=$2
fonts=$3
work=$4
mkdir -p "$work" || exit 1
position='[0-9]+:[0-9]+:[0-9]+'
previous_end=
for mode in 0 1 2 3; do
    previous_end=
    for page in 1 2 3; do
        out=$("$render" "$book" "$work/page.png" --mode "$mode" --page "$page" --fonts "$fonts" 2>/dev/null)
        status=$?
        if [ "$status" -ne 0 ]; then
            echo "mode $mode page $page: exit status $status"
            exit 1
        fi
        span=$(printf '%s\n' "$out" | head -1)
        if ! printf '%s\n' "$span" | grep -Eqx "$position $position"; then
            echo "mode $mode page $page: first line is not START END: $span"
            exit 1
        fi
        start=${span% *}
        end=${span#* }
        if [ "$page" -eq 1 ] && [ "${start%%:*}" != 0 ]; then
            echo "mode $mode: the first page starts in entry ${start%%:*}"
            exit 1
        fi
        if [ -n "$previous_end" ] && [ "$start" != "$previous_end" ]; then
            echo "mode $mode page $page starts at $start, the page before ended at $previous_end"
            exit 1
        fi
        previous_end=$end
    done
done
lines=$("$render" "$book" "$work/page.png" --lines --fonts "$fonts" 2>/dev/null | tail -n +2)
if [ -z "$lines" ]; then
    echo "--lines printed no line"
    exit 1
fi
