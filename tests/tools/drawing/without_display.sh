#!/bin/sh
# Runs a drawing tool where there is no display and no Qt platform is chosen, as in a plain shell
# on a server: it must draw its pictures (exit 0) instead of aborting for want of a display.
# usage: without_display.sh OUTPUT TOOL ARGS...   (OUTPUT: the PNG written, or a folder that must
# then hold at least one PNG; removed first)
output=$1
shift
rm -rf "$output"
mkdir -p "$(dirname "$output")"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" > "$output.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "exit status $status, expected 0"
    cat "$output.log"
    exit 1
fi
if [ -d "$output" ]; then
    found=$(find "$output" -name '*.png' | head -1)
    [ -n "$found" ] || { echo "no PNG in $output"; exit 1; }
elif [ ! -s "$output" ]; then
    echo "no $output"
    exit 1
fi
