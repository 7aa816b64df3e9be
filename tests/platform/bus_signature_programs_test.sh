#!/usr/bin/env bash
# Both programs against signals of every wrong shape on their session bus: the real lumenReader
# and TuneDeck under a private bus (dbus-run-session) and their own X display (xvfb-run). Each
# first answers a correct hand-over (its caption names the book or the tune), which shows it
# listens; then every signal below reaches both, on the two names they listen to, with every
# basic type, arrays, nested arrays, structs, variants, dictionaries, and arguments missing or
# extra; each program logs one refusal per signal, stays alive, and answers a second hand-over;
# SIGTERM and SIGINT then end them with status 0.
# Usage: bus_signature_programs_test.sh LUMENREADER TUNEDECK SOURCE_DIR.
# Exits 77 (skipped) when sox, lame or gdbus is missing.
set -euo pipefail
. "$(dirname "$0")/../support/xserver/program-steps.sh"
reader=${1:?} player=${2:?} source_dir=${3:?}
for tool in sox lame gdbus; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  for p in ${reader_pid:-} ${player_pid:-}; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "== $log" >&2; tail -20 "$log" >&2; done
  exit 1
}
window_named() { xdotool search --name "$2" 2>/dev/null | head -1 > "$work/$1.window"; [ -s "$work/$1.window" ]; }
caption() { xdotool getwindowname "$(cat "$work/$1.window")" 2>/dev/null; }
caption_is() { [ "$(caption "$1")" = "$2" ]; }
caption_is_not() { local now; now=$(caption "$1"); [ -n "$now" ] && [ "$now" != "$2" ] && [ "$now" != "$3" ]; }
hand_over() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    "string:QPE/Application/$1" 'string:setDocument(QString)' "array:string:$2"
}
refusals() { grep -c 'refused a bus signal' "$work/$1.log" || true; }

# lumenReader on the bundled books, TuneDeck on two tunes of its own.
books="$work/reader/Documents/Book_Files"
mkdir -p "$books"
cp "$source_dir"/samples/Book_Files/HOSHIZORA.TXT "$source_dir"/samples/Book_Files/KISSATEN.TXT "$books/"
tunes="$work/player/Documents/Music_Files"
mkdir -p "$tunes"
sox -q -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 120 sine 440 gain -6
lame --quiet --nohist -b 64 "$work/tone.wav" "$tunes/first.mp3"
cp "$tunes/first.mp3" "$tunes/second.mp3"
: > "$work/mounts"

# The signals at their default actions (a shell script's background job has SIGINT ignored).
HOME="$work/reader" PLATFORM_MESSAGE_ANSWER=yes PLATFORM_MOUNT_TABLE="$work/mounts" QT_QPA_PLATFORM=xcb \
  env --default-signal=TERM,INT "$reader" > "$work/reader.log" 2>&1 &
reader_pid=$!
HOME="$work/player" PLATFORM_MESSAGE_ANSWER=no PLATFORM_MOUNT_TABLE="$work/mounts" PLATFORM_SCREEN_SIZE=640x480 \
  QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav,fast" env --default-signal=TERM,INT "$player" \
  > "$work/player.log" 2>&1 &
player_pid=$!
wait_for "the reader's window" "$reader_pid" window_named reader '^ルーメンリスト$'
list_caption=$(caption reader)
wait_for "the player's window" "$player_pid" window_named player '^Tune Deck'

# The first hand-overs: each program listens.
hand_over lumenReader "$books/HOSHIZORA.TXT"
wait_for "the first book" "$reader_pid" caption_is_not reader "$list_caption" ""
first_book=$(caption reader)
hand_over tunedeck "$tunes/first.mp3"
wait_for "the first tune" "$player_pid" caption_is player "first.mp3 - Tune Deck"

# Every argument list below is sent as both signals; none has the signature its name is
# accepted with ("ssay" for message, "ssas" for messageText), except that each name also gets the
# other name's one.
wrong=(
  # the third argument of every basic type
  "byte 1" "true" "int16 1" "uint16 1" "1" "uint32 1" "int64 1" "uint64 1" "1.5" "'text'"
  "objectpath '/lumen'" "signature 'ai'"
  # arrays of every basic type, and nested ones
  "@ab [true]" "@an [1]" "@aq [1]" "@ai [1, 2]" "@au [1]" "@ax [1]" "@at [1]" "@ad [1.5]"
  "@ao ['/a']" "@ag ['s']" "@aay [[1, 2]]" "@aas [['a']]" "@aai [[1]]"
  # structs, variants, dictionaries
  "(1, 'a')" "@a(is) [(1, 'a')]" "<1>" "<@ay [1]>" "@av [<'a'>]" "@a{sv} {'a': <1>}"
  "@a{ss} {'a': 'b'}" "@a{ys} {1: 'b'}" "@a{s(ii)} {'a': (1, 2)}"
)
channels=(QPE/Application/lumenReader QPE/Application/tunedeck QPE/System QPE/Card)
emit() {
  gdbus emit --session --object-path /lumen/MessageChannel --signal "org.lumensuite.MessageChannel.$1" \
    "${@:2}" >/dev/null || fail "gdbus could not send $*"
  sent=$((sent + 1))
}
sent=0
i=0
for third in "${wrong[@]}"; do
  channel="'${channels[$((i % ${#channels[@]}))]}'"
  i=$((i + 1))
  emit message "$channel" "'setDocument(QString)'" "$third"
  emit messageText "$channel" "'setDocument(QString)'" "$third"
done
for member in message messageText; do
  # the first two arguments of the wrong types, arguments missing and extra, a struct of all
  emit "$member" "1" "'mtabChanged()'" "@ay []"
  emit "$member" "'QPE/Card'" "<'mtabChanged()'>" "@as []"
  emit "$member" "'QPE/Card'" "'mtabChanged()'"
  emit "$member" "'QPE/Card'"
  emit "$member"
  emit "$member" "'QPE/Card'" "'mtabChanged()'" "@ay []" "@as []"
  emit "$member" "('QPE/Card', 'mtabChanged()', @ay [])"
done
# the other name's signature
emit message "'QPE/Card'" "'mtabChanged()'" "@as ['']"
emit messageText "'QPE/Card'" "'mtabChanged()'" "@ay []"

# Both alive, and both answer the second hand-over after all the signals above.
hand_over lumenReader "$books/KISSATEN.TXT"
wait_for "the second book" "$reader_pid" caption_is_not reader "$list_caption" "$first_book"
hand_over tunedeck "$tunes/second.mp3"
wait_for "the second tune" "$player_pid" caption_is player "second.mp3 - Tune Deck"
# Each signal was refused once by each program (logged before the hand-over was read).
[ "$(refusals reader)" -eq "$sent" ] || fail "lumenReader refused $(refusals reader) of $sent signals"
[ "$(refusals player)" -eq "$sent" ] || fail "TuneDeck refused $(refusals player) of $sent signals"

kill -TERM "$reader_pid"
kill -INT "$player_pid"
for name in reader player; do
  pid_var="${name}_pid"
  exit_status "${!pid_var}" "$name: the end after the signal"
  eval "$pid_var="
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
done
echo "PASS: $sent wrong signals refused by each program"
