#!/usr/bin/env bash
# TuneDeck's keys as a user's hands meet them, under its own X display with a window manager, the
# keys sent to the X server (xdotool), so that a held key repeats as the server repeats it. One
# part a run:
#   held     in a folder of several tunes, Right held 2 s in the playing view of a 90-second tune
#            seeks: the same tune plays on, from a place well beyond where it was (its samples,
#            against the decoder's own); stopped, in the playing view, a held Right moves no tune
#            (play then plays the same tune).
#   escape   in the playing view a menu opened with a tap and closed with Escape; the next Escape
#            goes back to the list and stops the tune, and the one after ends the program.
#   display  Delete puts the display off (a cover over the whole screen); a tap on it, and Escape,
#            light it again; the window manager's close of the cover lights it too, and Delete
#            puts it off again afterwards.
# The screens are saved as TuneDeck-keys-PART*.png in SHOT_DIR.
# Usage: tunedeck_keys_test.sh TUNEDECK MP3TOWAV X_WINDOWS_SH SHOT_DIR PART.
# Exits 77 (skipped) when sox, lame or python3 is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:?} mp3towav=${2:?} x_windows=${3:?} shot_dir=${4:?} part=${5:?}
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
require_tools sox lame python3
start_scratch
failure_shot="$shot_dir/TuneDeck-keys-$part-failure.png"
mkdir -p "$shot_dir"
read -r width height < <(screen_size)
export HOME="$work/home"
folder="$HOME/Documents/Music_Files/tunes"
mkdir -p "$folder" "$HOME/.config"
second=$((44100 * 4))

# A rising tone, so that every moment of the tune sounds different from every other.
sox -q -n -r 44100 -c 2 -b 16 "$work/sweep.wav" synth 90 sine 200-2000 gain -6
lame --quiet --nohist -b 64 "$work/sweep.wav" "$folder/c_sweep.mp3"
tune="$folder/c_sweep.mp3"
if [ "$part" = held ]; then
  sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 20 sine 440 gain -12
  for name in a b d e; do lame --quiet --nohist -b 32 "$work/tone.wav" "$folder/$name.mp3"; done
  "$mp3towav" "$tune" "$work/reference.wav" >/dev/null
fi

start_window_manager
caption_is() { [ "$(xdotool getwindowname "$main" 2>/dev/null)" = "$1" ]; }
# start: the program with the tune handed over on the command line; the start's question (whether
# to build the library) answered no from the environment.
start() {
  PLATFORM_MESSAGE_ANSWER=no PLATFORM_SCREEN_SIZE="${width}x${height}" QT_QPA_PLATFORM=xcb \
    PLATFORM_AUDIO="wav:$work/sound.wav" "$program" "$tune" >"$work/program.log" 2>&1 &
  program_pid=$!
}
end_with_closes() {
  activate "$main" "$program_pid"
  xdotool key alt+F4
  wait_for "the list view" "$program_pid" window_shown '^Tune Deck - '
  activate "$main" "$program_pid"
  xdotool key alt+F4
  exit_status "$program_pid" "the end after the closes"
  program_pid=
  [ "$status" -eq 0 ] || fail "exit status $status"
}
# hold KEY: the key held 2 s, the X server repeating it.
hold() {
  activate "$main" "$program_pid"
  key_repeat on
  xdotool keydown "$1"
  sleep 2
  xdotool keyup "$1"
  key_repeat off
}

case "$part" in
held)
  start
  wait_for "the tune to play" "$program_pid" window_shown '^c_sweep\.mp3 - Tune Deck$'
  main=$(window_named '^c_sweep\.mp3 - Tune Deck$')
  written() {
    local size
    size=$(stat -c %s "$work/sound.wav.part" 2>/dev/null || stat -c %s "$work/sound.wav" 2>/dev/null || echo 44)
    echo $((size - 44))
  }
  written_beyond() { [ "$(written)" -ge "$1" ]; }
  wait_for "a second of sound" "$program_pid" written_beyond "$second"
  hold Right
  released=$(written)
  wait_for "two seconds after the release" "$program_pid" written_beyond $((released + 2 * second))
  settled_shot "$shot_dir/TuneDeck-keys-held.png" "$main"
  caption_is "c_sweep.mp3 - Tune Deck" || fail "a held Right left the tune: $(xdotool getwindowname "$main")"
  # Escape goes back to the list and stops; the sound file is closed.
  xdotool key Escape
  wait_for "the list view" "$program_pid" window_shown '^Tune Deck - '
  PYTHONPATH="$here" python3 - "$work/sound.wav" "$work/reference.wav" "$second" <<'PY' || fail "the samples do not show the seek"
import sys
from sound_skip import samples, skipped
second = int(sys.argv[3])
assert skipped(samples(sys.argv[1]), samples(sys.argv[2]), second) >= 4 * second, "less than four seconds were skipped"
PY
  # Stopped, in the playing view (View > Change View): a held Right moves no tune.
  open_menu "$main" 1 3
  wait_for "the playing view" "$program_pid" window_shown '^Tune Deck$'
  hold Right
  settled_shot "$shot_dir/TuneDeck-keys-held-stopped.png" "$main"
  xdotool key Return
  wait_for "play after the hold" "$program_pid" window_shown '^[^ ]*\.mp3 - Tune Deck$'
  caption_is "c_sweep.mp3 - Tune Deck" || fail "a held Right while stopped moved to $(xdotool getwindowname "$main")"
  end_with_closes
  ;;
escape)
  start
  wait_for "the tune to play" "$program_pid" window_shown '^c_sweep\.mp3 - Tune Deck$'
  main=$(window_named '^c_sweep\.mp3 - Tune Deck$')
  for title in 1 5; do # View, Option
    wait_for "a tap on menu title $title" "$program_pid" tap_menu_title "$main" "$title"
    wait_for "the menu to open" "$program_pid" menu_open
    xdotool key Escape
    wait_for "the menu to close" "$program_pid" eval '! menu_open'
  done
  settled_shot "$shot_dir/TuneDeck-keys-escape-menu.png" "$main"
  xdotool key Escape
  wait_for "the list after the first Escape" "$program_pid" caption_is "Tune Deck - Filelist"
  xdotool key Escape
  exit_status "$program_pid" "the end after an Escape in the list"
  program_pid=
  [ "$status" -eq 0 ] || fail "exit status $status"
  ;;
display)
  start
  wait_for "the tune to play" "$program_pid" window_shown '^c_sweep\.mp3 - Tune Deck$'
  main=$(window_named '^c_sweep\.mp3 - Tune Deck$')
  # The cover: another window of the program over the whole screen.
  cover() {
    viewable_windows | awk -v owner="$program_pid" -v main="$main" -v sw="$width" -v sh="$height" \
      '$6 == owner && $7 != main && $4 == sw && $5 == sh { print $7; exit }'
  }
  cover_shown() { [ -n "$(cover)" ]; }
  cover_gone() { [ -z "$(cover)" ] && alone "$program_pid"; }
  display_off() {
    activate "$main" "$program_pid"
    xdotool key Delete
    wait_for "the cover after Delete ($1)" "$program_pid" cover_shown
  }
  display_off "first"
  settled_shot "$shot_dir/TuneDeck-keys-display-off.png"
  covering=$(cover)
  tap "$covering" "$(window_area "$covering")" $((width / 2)) $((height / 2))
  wait_for "the display lit by a tap" "$program_pid" cover_gone
  caption_is "c_sweep.mp3 - Tune Deck" || fail "the tap on the cover reached the window: $(xdotool getwindowname "$main")"
  display_off "after the tap"
  xdotool key Escape
  wait_for "the display lit by Escape" "$program_pid" cover_gone
  caption_is "c_sweep.mp3 - Tune Deck" || fail "Escape on the cover reached the window: $(xdotool getwindowname "$main")"
  display_off "after Escape"
  activate "$(cover)" "$program_pid"
  xdotool key alt+F4
  wait_for "the display lit by the close" "$program_pid" cover_gone
  caption_is "c_sweep.mp3 - Tune Deck" || fail "the close of the cover reached the window: $(xdotool getwindowname "$main")"
  display_off "after the close"
  settled_shot "$shot_dir/TuneDeck-keys-display-off-again.png"
  covering=$(cover)
  tap "$covering" "$(window_area "$covering")" 5 5
  wait_for "the display lit by a tap" "$program_pid" cover_gone
  end_with_closes
  ;;
*)
  fail "no part $part"
  ;;
esac
echo "PASS"
