#!/usr/bin/env bash
# Both programs against signals of every wrong shape on their session bus, and against bursts of
# right messages: the real lumenReader and TuneDeck under a private bus (dbus-run-session) and
# their own X display (xvfb-run). Each first answers a correct hand-over (its caption names the
# book or the tune), which shows it listens; then every signal below reaches both:
#   - on the channel's two names, with every basic type, arrays, nested arrays, structs,
#     variants, dictionaries, and arguments missing or extra: each program logs one refusal per
#     signal;
#   - on the screen saver's ActiveChanged and the login manager's PrepareForSleep, which TuneDeck
#     listens to (the sleep signal on the session bus, as PLATFORM_SLEEP_BUS=session asks): from a
#     program that does not own the name, in every shape, the right one included, none of which
#     reaches it; then from the owner, in wrong shapes (each refused once) and in the right one,
#     whose display-off cover comes and goes;
#   - 10,000 right messages of each kind the programs take, sent as fast as the bus takes them;
# and each program stays alive and answers a second hand-over; SIGTERM and SIGINT then end them
# with status 0.
# Usage: bus_signature_programs_test.sh LUMENREADER TUNEDECK SOURCE_DIR BUS_SIGNAL_SENDER.
# Exits 77 (skipped) when sox, lame or gdbus is missing.
set -euo pipefail
. "$(dirname "$0")/../support/xserver/program-steps.sh"
reader=${1:?} player=${2:?} source_dir=${3:?} sender=${4:?}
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
# Enough tunes beside them that relisting their folder shows the player's busy dialog.
for i in $(seq 1 20); do ln "$tunes/first.mp3" "$tunes/more$i.mp3"; done
: > "$work/mounts"

# The signals at their default actions (a shell script's background job has SIGINT ignored).
HOME="$work/reader" PLATFORM_MESSAGE_ANSWER=yes PLATFORM_MOUNT_TABLE="$work/mounts" QT_QPA_PLATFORM=xcb \
  env --default-signal=TERM,INT "$reader" > "$work/reader.log" 2>&1 &
reader_pid=$!
HOME="$work/player" PLATFORM_MESSAGE_ANSWER=no PLATFORM_MOUNT_TABLE="$work/mounts" PLATFORM_SCREEN_SIZE=640x480 \
  PLATFORM_SLEEP_BUS=session QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav,fast" env --default-signal=TERM,INT "$player" \
  > "$work/player.log" 2>&1 &
player_pid=$!
wait_for "the reader's window" "$reader_pid" window_named reader '^ルーメンリスト$'
list_caption=$(caption reader)
wait_for "the player's window" "$player_pid" window_named player '^Tune Deck'

# Bursts of right messages, as fast as the bus takes them, from the sender given (10,000 each).
burst=10000
text_burst() { "$sender" --count "$burst" /lumen/MessageChannel org.lumensuite.MessageChannel messageText "$@"; }

# A burst of card changes while the reader shows its list: each change relists under a busy
# dialog, whose drawing must not take the next change into that relisting.
text_burst s:QPE/Card 's:mtabChanged()' as: || fail "could not send the card changes"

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

# The screen saver's and the login manager's signals, which TuneDeck alone listens to: path,
# well-known name, interface, member.
screen_saver=(/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver org.freedesktop.ScreenSaver ActiveChanged)
login_manager=(/org/freedesktop/login1 org.freedesktop.login1 org.freedesktop.login1.Manager PrepareForSleep)
# send_watched OWN PATH NAME INTERFACE MEMBER ARGUMENTS...: as the owner of NAME (OWN=own) or as a
# program that owns nothing (OWN=stranger); "--" in ARGUMENTS starts another signal.
send_watched() {
  local owner=() what=$1
  [ "$what" = own ] && owner=(--own "$3")
  "$sender" "${owner[@]}" "$2" "$4" "$5" "${@:6}" || fail "could not send $5 ($what)"
}
# From a program that owns neither name (no one does yet), in wrong shapes and the right one: the
# bus routes none of them to the player; first as an outsider would send them.
dbus-send --session --type=signal /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.ActiveChanged \
  array:int32:1
dbus-send --session --type=signal /org/freedesktop/login1 org.freedesktop.login1.Manager.PrepareForSleep \
  array:int32:1
stranger_shapes=(ai:1 -- 'a{ss}:a=b' -- '(bs):true,a' -- b:true -- b:false)
send_watched stranger "${screen_saver[@]}" "${stranger_shapes[@]}"
send_watched stranger "${login_manager[@]}" "${stranger_shapes[@]}"
# From the owner of the name, in wrong shapes (no argument first): each refused once.
owner_shapes=(-- i:1 -- ai:1,2 -- ab:true -- ay:1 -- as:a -- 'a{ss}:a=b' -- '(bs):true,a' -- v:b:true -- s:true
  -- b:true b:true)
owner_lists=$(printf '%s\n' "${owner_shapes[@]}" | grep -c -- '^--$')
owner_sent=$((2 * (owner_lists + 1)))
send_watched own "${screen_saver[@]}" "${owner_shapes[@]}"
send_watched own "${login_manager[@]}" "${owner_shapes[@]}"
# ... and in the right shape: the display goes off (the cover over the screen) and on again, the
# machine sleeps and wakes.
visible_windows() { xdotool search --onlyvisible --pid "$player_pid" 2>/dev/null | wc -l; }
windows_are() { [ "$(visible_windows)" -eq "$1" ]; }
player_windows=$(visible_windows)
send_watched own "${screen_saver[@]}" b:true
wait_for "the display-off cover" "$player_pid" windows_are $((player_windows + 1))
send_watched own "${screen_saver[@]}" b:false
wait_for "the display-off cover to go" "$player_pid" windows_are "$player_windows"
send_watched own "${login_manager[@]}" b:true -- b:false

# Bursts of every kind the programs take, with a book and a tune open (the player relists the
# tune's folder under its busy dialog): each program handles a run of one message it could not
# keep up with once, and a message never enters the work (and busy dialog) of the one before.
# The two states of one kind follow each other, so that each ends as it began.
for message in \
  "QPE/Card mtabChanged() " \
  "QPE/Application/lumenReader setDocument(QString) $books/HOSHIZORA.TXT" \
  "QPE/Application/tunedeck setDocument(QString) $tunes/first.mp3" \
  "QPE/Application/tunedeck remoteControl(int,int,int) 4,1,0" \
  "QPE/Application/tunedeck remoteControl(int,int,int) 4,0,0" \
  "QPE/System blankChanged(int) 1" "QPE/System blankChanged(int) 0" \
  "QPE/System setBlankLCD(int) 1" "QPE/System setBlankLCD(int) 0" \
  "QPE/System appForeground(QString) another" "QPE/System appForeground(QString) tunedeck" \
  "QPE/System powerOff() " "QPE/System resumed() " \
  "QPE/System linkChanged(QString) x"; do
  read -r channel name arguments <<< "$message"
  text_burst "s:$channel" "s:$name" "as:$arguments" || fail "could not send the burst $message"
done
# The binary form as well.
"$sender" --count "$burst" /lumen/MessageChannel org.lumensuite.MessageChannel message s:QPE/Card \
  's:mtabChanged()' ay: || fail "could not send the binary burst"

# Both alive, and both answer the second hand-over after all the signals above.
hand_over lumenReader "$books/KISSATEN.TXT"
wait_for "the second book" "$reader_pid" caption_is_not reader "$list_caption" "$first_book"
hand_over tunedeck "$tunes/second.mp3"
wait_for "the second tune" "$player_pid" caption_is player "second.mp3 - Tune Deck"
# Each wrong signal was refused once by each program that hears it (logged before the hand-over
# was read).
[ "$(refusals reader)" -eq "$sent" ] || fail "lumenReader refused $(refusals reader) of $sent signals"
[ "$(refusals player)" -eq $((sent + owner_sent)) ] \
  || fail "TuneDeck refused $(refusals player) of $((sent + owner_sent)) signals"

kill -TERM "$reader_pid"
kill -INT "$player_pid"
for name in reader player; do
  pid_var="${name}_pid"
  exit_status "${!pid_var}" "$name: the end after the signal"
  eval "$pid_var="
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
done
echo "PASS: $sent wrong signals refused by each program, $owner_sent more by TuneDeck, bursts of $burst handled"
