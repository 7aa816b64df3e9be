#!/usr/bin/env bash
# TuneDeck's full-screen view seen from outside, under its own X display with a window manager:
# a tune with an effect picture (a magenta one, so that the screen tells where it shows) plays in
# the playing view with the effect pictures on; a tap on the picture opens a second window, full
# screen (the X server's full-screen state, the whole screen) with the picture in its middle; a
# tap anywhere on it closes it and the playing view shows the picture where it was; a second tap
# on the picture and Escape do the same. Two closes then end the program normally. The screens
# are saved as TuneDeck-fullscreen.png and TuneDeck-fullscreen-left.png in SHOT_DIR.
# Usage: tunedeck_fullscreen_test.sh TUNEDECK X_WINDOWS_SH SHOT_DIR.
# Exits 77 (skipped) when sox or lame is missing.
set -euo pipefail
program=${1:?} x_windows=${2:?} shot_dir=${3:?}
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
require_tools sox lame
start_scratch
failure_shot="$shot_dir/TuneDeck-fullscreen-failure.png"
mkdir -p "$shot_dir"
read -r width height < <(screen_size)
export HOME="$work/home"
folder="$HOME/Documents/Music_Files/tunes"
tune="$folder/long.mp3"
mkdir -p "$folder/snq" "$HOME/.config"
# Long enough to play on through the whole test.
sox -q -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 120 sine 440 gain -12
lame --quiet --nohist -b 64 "$work/long.wav" "$tune"
convert -size 160x120 xc:magenta "$folder/snq/picture.png"
printf '#SNQTVXVGA\n#SNQINF:0\tpicture.png\n' >"$folder/snq/long.snq"
printf '[Library]\nEffectOn=true\n' >"$HOME/.config/TuneDeck.conf"

start_window_manager

# The tune is handed over on the command line; the start's question (whether to build the library)
# is answered no from the environment.
PLATFORM_MESSAGE_ANSWER=no PLATFORM_SCREEN_SIZE="${width}x${height}" QT_QPA_PLATFORM=xcb \
  PLATFORM_AUDIO="wav:$work/sound.wav" "$program" "$tune" >"$work/program.log" 2>&1 &
program_pid=$!
wait_for "the tune to play" "$program_pid" window_shown '^long\.mp3 - Tune Deck$'
main=$(window_named '^long\.mp3 - Tune Deck$')

# The full-screen window: another window of the program, in the full-screen state, covering the
# whole screen.
fullscreen_window() {
  viewable_windows | awk -v owner="$program_pid" -v main="$main" -v sw="$width" -v sh="$height" \
    '$6 == owner && $7 != main && $2 == 0 && $3 == 0 && $4 == sw && $5 == sh { print $7; exit }'
}
fullscreen_shown() {
  local window
  window=$(fullscreen_window)
  [ -n "$window" ] && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}
fullscreen_gone() { [ -z "$(fullscreen_window)" ] && alone "$program_pid"; }
picture_at() { [ "$(colour_box magenta)" = "$1" ]; }

wait_colour_settled "the effect picture in place" magenta "$main"
in_view=$settled_box
# tap_picture: a tap on the middle of the picture, once it stays where it was first seen.
tap_picture() {
  local x y w h
  wait_colour_settled "the effect picture in place" magenta "$main"
  [ "$settled_box" = "$in_view" ] || fail "the picture moved: $settled_box, first at $in_view"
  read -r x y w h <<<"$settled_box"
  tap "$main" "$settled_area" $((x + w / 2)) $((y + h / 2))
}

# In: a tap on the picture.
tap_picture
wait_for "the full-screen view" "$program_pid" fullscreen_shown
wait_for "the picture in full screen" "$program_pid" colour_shown magenta
settled_shot "$shot_dir/TuneDeck-fullscreen.png"
read -r fx fy fw fh < <(colour_box magenta)
[ $((2 * fx + fw - width)) -ge -2 ] && [ $((2 * fx + fw - width)) -le 2 ] \
  && [ $((2 * fy + fh - height)) -ge -2 ] && [ $((2 * fy + fh - height)) -le 2 ] \
  || fail "the full-screen picture is not in the middle of the screen: ${fw}x${fh}+${fx}+${fy}"
windows_fit "full screen" "$program_pid"

# Out: a tap anywhere, back to the playing view with its picture where it was.
fullscreen=$(fullscreen_window)
tap "$fullscreen" "$(window_area "$fullscreen")" $((width / 2)) 5
wait_for "the full-screen view to close" "$program_pid" fullscreen_gone
wait_for "the playing view's picture" "$program_pid" picture_at "$in_view"
settled_shot "$shot_dir/TuneDeck-fullscreen-left.png"

# In again, and out with Escape.
tap_picture
wait_for "the full-screen view" "$program_pid" fullscreen_shown
xdotool key Escape
wait_for "the full-screen view to close after Escape" "$program_pid" fullscreen_gone
wait_for "the playing view's picture" "$program_pid" picture_at "$in_view"
all_fitted

# The first close returns to the list, the second ends the program.
activate "$main"
xdotool key alt+F4
wait_for "the list view" "$program_pid" window_shown '^Tune Deck - '
activate "$main"
xdotool key alt+F4
exit_status "$program_pid" "the end after the second close"
program_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
