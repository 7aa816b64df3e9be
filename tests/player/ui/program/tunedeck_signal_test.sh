#!/usr/bin/env bash
# TuneDeck ended by a signal, seen from outside: the real program under its own X display with a
# window manager and a private session bus, sound through the WAV backend. Each signal ends it as
# a close does, with exit status 0, whatever is open:
#   - SIGTERM while a handed-over tune plays in the playing view: the configuration names the tune
#     and its folder (it named another tune before), and the sound device was closed (the WAV
#     file has its final name); a SIGHUP before, to a program started with it ignored (as under
#     nohup), changed nothing;
#   - SIGHUP while the same tune plays under the About dialog, opened with the keyboard: the
#     dialog goes first, then the window, and the configuration is written the same way;
#   - SIGINT on a fresh home while the start's library question is open: the box is answered "No"
#     (no library is made) and the configuration is written.
# Usage: tunedeck_signal_test.sh TUNEDECK. Exits 77 (skipped) when sox or lame is missing.
set -euo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program=${1:?}
for tool in sox lame; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
folder="$HOME/Documents/Music_Files/tunes"
mkdir -p "$folder" "$HOME/.config"
# Long enough to be still playing whatever the machine's load.
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 120 sine 440 gain -6
lame --quiet --nohist -b 64 "$work/tone.wav" "$folder/long.mp3"
cp "$folder/long.mp3" "$folder/other.mp3"
config="$HOME/.config/TuneDeck.conf"

fail() {
  echo "FAIL: $*" >&2
  head -40 "$work/program.log" >&2 || true
  exit 1
}
caption_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
window_found() { window=$(xdotool search --name 'Tune Deck' 2>/dev/null | head -1); [ -n "$window" ]; }
named_window() { xdotool search --name "$1" >/dev/null 2>&1; }
sound_started() { [ -s "$work/sound.wav.part" ]; }
hand_over() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    string:QPE/Application/tunedeck 'string:setDocument(QString)' "array:string:$1"
}
# ends_with SIGNAL DESCRIPTION: sends the signal and checks that the program ends with status 0.
ends_with() {
  kill "-$1" "$pid"
  exit_status "$pid" "$2: the end after SIG$1"
  pid=
  [ "$status" -eq 0 ] || fail "$2: exit status $status after SIG$1"
}
config_names() { grep -qxF "$1" "$config" || fail "$2: the configuration has no line $1: $(grep -E '^(LastFocus|CurrentDir)=' "$config" | tr '\n' ' ')"; }

start_window_manager

# The signals start at their default actions (a shell script's background job would have SIGINT
# ignored), except those named in ignored.
ignored=
# start_playing: starts the program on a configuration that names the other tune, and hands the
# long one over.
start_playing() {
  cat > "$config" <<CONF
[Parameters]
CurrentDir=$folder
LastFocus=$folder/other.mp3
ListMode=0

[Library]
LibraryFirst=false
CONF
  rm -f "$work"/sound*.wav*
  PLATFORM_MESSAGE_ANSWER=no PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav" \
    env --default-signal=TERM,INT,HUP ${ignored:+--ignore-signal=$ignored} "$program" > "$work/program.log" 2>&1 &
  pid=$!
  wait_for "the window" "$pid" window_found
  # An ignored signal is dropped when it is sent: the hand-over below finds the program as it was.
  [ -z "$ignored" ] || kill "-$ignored" "$pid"
  hand_over "$folder/long.mp3"
  wait_for "the handed-over tune to play" "$pid" caption_is "long.mp3 - Tune Deck"
  wait_for "the first sound" "$pid" sound_started
}

# SIGTERM while playing, after a SIGHUP that the program was started ignoring.
ignored=HUP start_playing
ends_with TERM "playing"
config_names "LastFocus=$folder/long.mp3" "playing"
config_names "CurrentDir=$folder" "playing"
[ -s "$work/sound.wav" ] && [ ! -e "$work/sound.wav.part" ] || fail "playing: the sound device was not closed"

# SIGHUP while playing under the About dialog (Option, the last menu; About, its last entry).
start_playing
activate "$window" "$pid"
xdotool key alt
xdotool key Left Return Up Return
wait_for "the About dialog" "$pid" named_window '^Version$'
ends_with HUP "About dialog"
config_names "LastFocus=$folder/long.mp3" "About dialog"
[ -s "$work/sound.wav" ] && [ ! -e "$work/sound.wav.part" ] || fail "About dialog: the sound device was not closed"

# SIGINT on a fresh home while the library question is open.
rm -rf "$HOME/.config" "$HOME/Applications"
PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav" \
  env --default-signal=TERM,INT,HUP "$program" > "$work/program.log" 2>&1 &
pid=$!
box_found() { xdotool search --name '^Tune Deck$' >/dev/null 2>&1; }
wait_for "the library question" "$pid" box_found
ends_with INT "library question"
[ -f "$config" ] || fail "library question: no configuration was written"
[ ! -s "$HOME/Applications/TuneDeck/.library" ] || fail "library question: a library was made"
echo "PASS"
