#!/usr/bin/env bash
# TuneDeck seen from outside, under its own X display with a window manager and a private session
# bus: a second process hands a tune over with dbus-send, the caption names it while it plays
# into a WAV file whose samples are the decoder's own (mp3towav decodes the same tune), a close in
# the playing view returns to the list, a second close ends the program, which writes its
# configuration; the screen is saved as TuneDeck-program.png (the handed-over tune playing) and
# TuneDeck-browser.png (the browser's rows of the tune's folder) in SHOT_DIR.
# Usage: tunedeck_program_test.sh TUNEDECK MP3TOWAV MAKE_MUSIC SHOT_DIR.
# Exits 77 (skipped) when sox or lame is missing.
set -euo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program=${1:?} mp3towav=${2:?} make_music=${3:?} shot_dir=${4:?}
failure_shot="$shot_dir/TuneDeck-program-failure.png"
work=$(mktemp -d)
cleanup() {
  [ -z "${pid:-}" ] || stop_process "$pid"
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
music="$HOME/Documents/Music_Files"
"$make_music" "$music" || exit $?
tune="$music/季節の歌/01_haru.mp3"

fail() {
  echo "FAIL: $*" >&2
  head -40 "$work/program.log" >&2 || true
  exit 1
}
caption_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
window_found() { window=$(xdotool search --name '^Tune Deck' 2>/dev/null | head -1); [ -n "$window" ]; }

start_window_manager
# The start may ask whether to update the library (the tunes are newer than it); the answer comes
# from the environment, as a user's would, so that no box is left open to swallow the hand-over.
PLATFORM_MESSAGE_ANSWER=no PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav" \
  "$program" > "$work/program.log" 2>&1 &
pid=$!
wait_for "the window" "$pid" window_found
wait_for "the first caption" "$pid" caption_is "Tune Deck - Library"

dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
  string:QPE/Application/tunedeck 'string:setDocument(QString)' "array:string:$tune"
wait_for "the handed-over tune to play" "$pid" caption_is "01_haru.mp3 - Tune Deck"
import -window root "$shot_dir/TuneDeck-program.png"

# The window manager's close: in the playing view it returns to the list and stops.
activate "$window" "$pid"
xdotool key alt+F4
wait_for "the list view" "$pid" caption_is "Tune Deck - Filelist"
# The browser at the device size: the folder's rows with title, artist and play time. The pause
# only lets the list finish its paint before the screen is read; nothing is asserted on time.
sleep 1
import -window root "$shot_dir/TuneDeck-browser.png"
activate "$window" "$pid"
xdotool key alt+F4
exit_status "$pid" "the end after the second close"
pid=
[ "$status" -eq 0 ] || { cat "$work/program.log" >&2; fail "exit status $status"; }

[ -s "$work/sound.wav" ] || fail "no sound was written"
# Stopped by the close: the written samples are the start of the decoder's (both files have the
# 44-byte header of 16-bit stereo PCM).
"$mp3towav" "$tune" "$work/reference.wav" >/dev/null
written=$(($(stat -c %s "$work/sound.wav") - 44))
[ "$written" -gt 0 ] || fail "no samples were written"
cmp -n "$written" <(tail -c +45 "$work/sound.wav") <(tail -c +45 "$work/reference.wav") \
  || fail "the written samples differ from the decoder's"
config="$HOME/.config/TuneDeck.conf"
[ -f "$config" ] || fail "no configuration was written"
grep -q '^ListMode=0' "$config" || fail "the file list mode was not kept: $(grep ListMode "$config")"
echo "PASS"
