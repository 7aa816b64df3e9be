#!/usr/bin/env bash
# TuneDeck under floods of messages from another process on its private session bus, far more
# than it keeps waiting at once, under its own X display with a window manager:
# - 1,000 tunes handed over, cycling over eight tunes in two folders, the last "sub/tune08.mp3":
#   the last one handed over is the one that plays;
# - bursts of 2,000 presses of the held back button, each let go: the tune plays on after each
#   (no seek is left held, in which the player is silent) and stays the same (no release is taken
#   for a press of its own, which would skip to the previous tune).
# A display-off and display-on after the hand-overs mark the point at which all of them have been
# handled: messages are handled in the order they came.
# Usage: tunedeck_burst_test.sh TUNEDECK BUS_SIGNAL_SENDER. Exits 77 (skipped) when sox or lame is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program=${1:?} sender=${2:?}
for tool in sox lame; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  [ -z "${pid:-}" ] || stop_process "$pid"
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
music="$HOME/Documents/music"
mkdir -p "$music/sub" "$HOME/.config"
tunes=()
for n in 1 2 3 4 5 6 7 8; do
  folder=$music
  [ "$n" -gt 4 ] && folder=$music/sub
  sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 40 sine $((200 + 100 * n)) gain -6
  lame --quiet --nohist -b 64 "$work/tone.wav" "$folder/tune0$n.mp3"
  tunes+=("$folder/tune0$n.mp3")
done

fail() {
  echo "FAIL: $*" >&2
  grep -v '^$' "$work/program.log" | tail -20 >&2 || true
  exit 1
}
caption_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
window_found() { window=$(xdotool search --name '^Tune Deck - ' 2>/dev/null | head -1); [ -n "$window" ]; }
# The display-off cover: a window of the whole screen, named after the program alone.
cover_shown() {
  local cover
  for cover in $(xdotool search --onlyvisible --pid "$pid" --name '^TuneDeck$' 2>/dev/null); do
    xdotool getwindowgeometry "$cover" 2>/dev/null | grep -q 'Geometry: 640x480' && return 0
  done
  return 1
}
cover_gone() { ! cover_shown; }
# Bytes of sound written so far, over every WAV file (one per tune played).
written() {
  local total=0 file size
  for file in "$work"/sound*.wav "$work"/sound*.wav.part; do
    size=$(stat -c %s "$file" 2>/dev/null) || continue
    total=$((total + size - 44))
  done
  echo "$total"
}
written_beyond() { [ "$(written)" -ge "$1" ]; }
second=$((44100 * 4))
send() {
  "$sender" "$@" || fail "could not send $*"
}
text_signal() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    "string:$1" "string:$2" "array:string:$3"
}

start_window_manager
cat > "$HOME/.config/TuneDeck.conf" <<CONF
[Parameters]
CurrentDir=$music
ListMode=0
ChangePlaybackScreen=1

[Library]
LibraryFirst=false
CONF
PLATFORM_MESSAGE_ANSWER=no PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav" \
  "$program" > "$work/program.log" 2>&1 &
pid=$!
wait_for "the window" "$pid" window_found
# The first tune plays once the start has finished.
text_signal QPE/Application/tunedeck 'setDocument(QString)' "${tunes[0]}"
wait_for "the first tune to play" "$pid" caption_is "tune01.mp3 - Tune Deck"

# 1,000 hand-overs, as fast as the bus takes them.
documents=()
for tune in "${tunes[@]}"; do
  [ ${#documents[@]} -eq 0 ] || documents+=(--)
  documents+=(s:QPE/Application/tunedeck 's:setDocument(QString)' "as:$tune")
done
send --count 125 /lumen/MessageChannel org.lumensuite.MessageChannel messageText "${documents[@]}"
# Handled once the display has gone off and on again after them.
text_signal QPE/System 'blankChanged(int)' 1
wait_for "the display-off cover" "$pid" cover_shown
text_signal QPE/System 'blankChanged(int)' 0
wait_for "the display-off cover to go" "$pid" cover_gone
wait_for "the last tune handed over to play" "$pid" caption_is "tune08.mp3 - Tune Deck"
# A second of it heard: nothing handed over earlier takes its place meanwhile.
wait_for "a second of the last tune" "$pid" written_beyond $(($(written) + second))
caption_is "tune08.mp3 - Tune Deck" || fail "the last tune handed over gave way to $(xdotool getwindowname "$window")"
grep -q 'gave way' "$work/program.log" || fail "no flood: the hand-overs never filled the queue"

# The back button held and let go, 2,000 times in each burst: the tune plays on after it.
for burst in 1 2 3 4 5; do
  send --count 2000 /lumen/MessageChannel org.lumensuite.MessageChannel messageText \
    s:QPE/Application/tunedeck 's:remoteControl(int,int,int)' as:3,1,1 -- \
    s:QPE/Application/tunedeck 's:remoteControl(int,int,int)' as:3,0,0
  wait_for "burst $burst: the tune to play on after the last release" "$pid" written_beyond $(($(written) + second))
  caption_is "tune08.mp3 - Tune Deck" || fail "burst $burst: a release skipped to $(xdotool getwindowname "$window")"
done

stop_process "$pid"
pid=
echo "PASS"
