#!/usr/bin/env bash
# TuneDeck driven from outside like a remote control and a card slot, under its own X display
# with a window manager and a private session bus. A tune lies on the SD card (a folder named by
# PLATFORM_SD_CARD and listed in a mount table of the test's own, PLATFORM_MOUNT_TABLE).
# First start, on a fresh home: the player asks whether to build its library; a tune handed over
# while that box is open is ignored, and once it is answered the same hand-over plays.
# Second start, on the card's folder, with messages sent by dbus-send from a second process: the
# play button as soon as the window is there, which plays once the start has finished; the
# forward button held (the tune jumps ahead) and released (it plays on from there); the machine
# sleeping (the tune stops) and waking (the tune plays on by itself from the place it had
# reached); the card leaving the mount table (the tune stops and the list leaves the card's
# folder). The samples of the first playing, from the WAV backend, show the start of the tune and
# then a later part of it, and those after the wake (a second WAV file) go on from where the
# first ended, against the decoder's own (mp3towav).
# Usage: tunedeck_remote_test.sh TUNEDECK MP3TOWAV. Exits 77 (skipped) when sox or lame is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program=${1:?} mp3towav=${2:?}
for tool in sox lame python3; do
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
mkdir -p "$HOME/Documents" "$HOME/.config"
card="$work/sd"
folder="$card/tunes"
tune="$folder/sweep.mp3"
mkdir -p "$folder"
# A rising tone, so that every moment of the tune sounds different from every other.
sox -q -n -r 44100 -c 2 -b 16 "$work/sweep.wav" synth 30 sine 200-2000 gain -6
lame --quiet --nohist -b 128 "$work/sweep.wav" "$tune"
"$mp3towav" "$tune" "$work/reference.wav" >/dev/null

mounts="$work/mounts"
printf 'rootfs / rootfs rw 0 0\n/dev/mmcblk0p1 %s vfat rw 0 0\n' "$card" > "$mounts"
environment=(PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb PLATFORM_SD_CARD="$card" PLATFORM_MOUNT_TABLE="$mounts")

fail() {
  echo "FAIL: $*" >&2
  head -40 "$work/program.log" >&2 || true
  exit 1
}
caption_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
# The main window, whose caption names its list; a box of its own is titled "Tune Deck" alone, and
# the search does not list the windows in the order they came: the box may come first.
window_found() { window=$(xdotool search --name '^Tune Deck - ' 2>/dev/null | head -1); [ -n "$window" ]; }
# Bytes of samples written so far (after the 44-byte header); the file has its final name once the
# device is closed.
# written [NAME]: of the WAV file NAME (default "sound", the first opening of the device).
written() {
  local name=${1:-sound} size
  size=$(stat -c %s "$work/$name.wav.part" 2>/dev/null || stat -c %s "$work/$name.wav" 2>/dev/null || echo 44)
  echo $((size - 44))
}
written_beyond() { [ "$(written "${2:-sound}")" -ge "$1" ]; }
remote() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    string:QPE/Application/tunedeck 'string:remoteControl(int,int,int)' "array:string:$1,$2,$3"
}
second=$((44100 * 4))

start_window_manager
hand_over() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    string:QPE/Application/tunedeck 'string:setDocument(QString)' "array:string:$1"
}
box_found() { box=$(xdotool search --name '^Tune Deck$' 2>/dev/null | head -1); [ -n "$box" ]; }

# First start: the library question stays open until it is answered.
env "${environment[@]}" PLATFORM_AUDIO="wav:$work/first.wav" "$program" > "$work/program.log" 2>&1 &
pid=$!
wait_for "the window" "$pid" window_found
wait_for "the library question" "$pid" box_found
hand_over "$tune"
# Nothing can show that a message was dropped; the pause gives a wrong reaction the time to show.
sleep 1
caption_is "Tune Deck - Library" || fail "a tune handed over under an open box was taken"
[ ! -e "$work/first.wav.part" ] && [ ! -e "$work/first.wav" ] || fail "sound under an open box"
activate "$box" "$pid"
xdotool key Escape
hand_over "$tune"
wait_for "the handed-over tune to play" "$pid" caption_is "sweep.mp3 - Tune Deck"
activate "$window" "$pid"
xdotool key alt+F4
wait_for "the list view" "$pid" caption_is "Tune Deck - Filelist"
activate "$window" "$pid"
xdotool key alt+F4
exit_status "$pid" "first start: the end after the second close"
pid=
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "first start: exit status $status"; }

# The file list opens on the card's folder with the tune selected; a tune that plays keeps the list
# on screen, so that the caption tells the play state.
cat > "$HOME/.config/TuneDeck.conf" <<CONF
[Parameters]
CurrentDir=$folder
LastFocus=$tune
ListMode=0
ChangePlaybackScreen=1

[Library]
LibraryFirst=false
CONF
PLATFORM_MESSAGE_ANSWER=no env "${environment[@]}" PLATFORM_AUDIO="wav:$work/sound.wav" \
  "$program" > "$work/program.log" 2>&1 &
pid=$!
wait_for "the window" "$pid" window_found

# Play, pressed and let go at once: it waits for the start to finish, then plays the selection.
remote 0 1 0
wait_for "the tune to play" "$pid" caption_is "sweep.mp3 - Tune Deck"
wait_for "two seconds of sound" "$pid" written_beyond $((2 * second))
# Forward, held: the tune jumps ahead while the button is down, and plays on from there when it
# is let go.
remote 2 1 1
remote 2 1 1
remote 2 0 0
released=$(written)
wait_for "two seconds after the release" "$pid" written_beyond $((released + 2 * second))

# The machine sleeps: the tune stops where it was. It wakes, and the tune plays on by itself from
# there (the device is opened again: a second WAV file).
system_message() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    string:QPE/System "string:$1" array:string:
}
system_message 'powerOff()'
wait_for "the stop at power-off" "$pid" caption_is "Tune Deck - Filelist"
system_message 'resumed()'
wait_for "the tune to play on after the wake" "$pid" caption_is "sweep.mp3 - Tune Deck"
wait_for "a second and a half after the wake" "$pid" written_beyond $((3 * second / 2)) sound-2

# The card leaves the mount table (replaced in one step, as a mount would change it).
printf 'rootfs / rootfs rw 0 0\n' > "$mounts.new"
mv "$mounts.new" "$mounts"
wait_for "the stop" "$pid" caption_is "Tune Deck - Filelist"
activate "$window" "$pid"
xdotool key alt+F4
exit_status "$pid" "the end after the close"
pid=
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "exit status $status"; }

PYTHONPATH="$here" python3 - "$work/sound.wav" "$work/reference.wav" "$second" "$work/sound-2.wav" <<'PY' || fail "the samples do not show the jump and the resume"
import sys
from sound_skip import place, samples, skipped
written = samples(sys.argv[1])
reference = samples(sys.argv[2])
second = int(sys.argv[3])
# Played from the start of the tune, and the jump passed over at least four seconds.
skip = skipped(written, reference, second)
assert skip >= 4 * second, "less than four seconds were skipped"
# After the wake the second file starts at the place reached before the sleep: the whole second
# the player had counted when the tune stopped, so no later than where the first file ends and
# at most the counting's lag (a second and a tick) before it.
reached = len(written) + skip
again = samples(sys.argv[4])
found = place(reference, again[second // 2:second])
assert found >= 0, "what played after the wake is not a part of the tune"
start = found - second // 2
print("before the sleep: up to %.2f s of the tune; after the wake: from %.2f s" % (reached / second, start / second))
assert reached - 2 * second <= start <= reached + second // 10, "the tune did not go on from where it was"
PY
config="$HOME/.config/TuneDeck.conf"
grep -q "^CurrentDir=$folder\$" "$config" && fail "the list stayed in the card's folder"
echo "PASS"
