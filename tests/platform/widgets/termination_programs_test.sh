#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end both programs in every screen state, with everything saved, seen
# from outside: the real lumenReader and TuneDeck on their own X display with a window manager and
# a private session bus. One run takes one program in one state (so that the eight pairs run side
# by side, each on a display of its own); each signal starts the program on a fresh home, changes what it keeps, brings the screen to the state as a user or the system does,
# sends the signal, and then the program must end with exit status 0, its files written with the
# change:
#   lumenReader  the settings name the book two pages on (or the folder listed), full screen
#                recorded as it was, and the hidden-title list is written;
#   TuneDeck     the attribute file counts the play of the tune handed over (4 before), the
#                playlist holds it after the tune that was there, and the configuration has the
#                play mode "repeat" (both chosen from the menu bar with the keyboard).
# The states:
#   display-off  the display switched off by one of the bus messages that say so (TuneDeck covers
#                the screen): with SIGTERM the system's request "setBlankLCD(int)" 1, with SIGINT
#                its announcement "blankChanged(int)" 1, with SIGHUP the screen saver's
#                "ActiveChanged" true;
#   dialog       a dialog opened from the menu bar, as a user opens it;
#   busy         the busy dialog of a card change that lists a large folder again; the program
#                is held (SIGSTOP) as soon as the dialog is up and the signal sent then, so that
#                it arrives in the middle of the slow step on every machine;
#   full-screen  the program's full-screen view.
# Each step waits at most $deadline seconds, and the exit $exit_deadline, and then fails naming
# what it waited for; nothing is asserted on time. The time from each signal to the exit is
# printed, and at the end the median and the largest.
# A failure saves the screen as termination-PROGRAM-STATE-failure.png in SHOT_DIR.
# Usage: termination_programs_test.sh PROGRAM STATE LUMENREADER TUNEDECK TUNEDECK_LIBRARY
# X_WINDOWS_SH SOURCE_DIR SHOT_DIR BUS_SIGNAL_SENDER (sends a signal as the owner of a name);
# PROGRAM is reader or player, STATE one of the states above. Exits 77 (skipped) when a tool is
# missing.
set -euo pipefail
program=${1:?} state=${2:?}
shift 2
reader=${1:?} player=${2:?} library_tool=${3:?} x_windows=${4:?} source_dir=${5:?} shot_dir=${6:?}
sender=${7:?}
case $program in reader|player) ;; *) echo "termination: unknown program '$program'" >&2; exit 2 ;; esac
case $state in display-off|dialog|busy|full-screen) ;; *) echo "termination: unknown state '$state'" >&2; exit 2 ;; esac
# shellcheck source=../../support/xserver/x_windows.sh
source "$x_windows"
require_tools sox lame xdotool openbox convert import xwininfo xprop xev stdbuf python3
start_scratch
failure_shot="$shot_dir/termination-$program-$state-failure.png"
mkdir -p "$shot_dir"
# A program that failed here may not heed a signal: it goes for good (held or not) before the
# clean-up, which would wait for it.
trap '[ -n "${program_pid:-}" ] && kill -KILL "$program_pid" 2>/dev/null; end_scratch' EXIT
deadline=60
wait_deadline=$deadline
exit_deadline=30
read -r width height < <(screen_size)
: >"$work/mounts"
export PLATFORM_MOUNT_TABLE="$work/mounts" PLATFORM_SCREEN_SIZE="${width}x${height}" QT_QPA_PLATFORM=xcb

# nap SECONDS: a pause without a process of its own (a read from a pipe nothing writes to).
mkfifo "$work/nap"
exec {nap_fd}<>"$work/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }
# Whether the program runs: one that has ended stays a zombie, which signal 0 still reaches, until
# it is waited for.
running() {
  local state=Z
  { read -r _ _ state _ <"/proc/$program_pid/stat"; } 2>/dev/null || true
  [ "$state" != Z ]
}
# program_ended: waits for the program, which has ended; its exit status in $status.
program_ended() {
  status=0
  wait "$program_pid" || status=$?
  program_pid=
}
# await DESCRIPTION COMMAND...: polls COMMAND until it holds, while the program runs, at most
# $deadline seconds. Four times a second: each look at the X server is a process or two, which
# would take the processor from the program on a small machine.
await() {
  local what=$1 tries=$((deadline * 4))
  shift
  until "$@"; do
    running || { program_ended; fail "$case: $what: the program ended with status $status"; }
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$case: $what: not seen within $deadline s"
    nap 0.25
  done
}
# display_off SIGNAL: the bus message that switches the display off, chosen by the signal.
display_off() {
  case $1 in
    TERM) bus QPE/System 'setBlankLCD(int)' 1 ;;
    INT) bus QPE/System 'blankChanged(int)' 1 ;;
    # Taken only from the owner of the screen saver's name: the test plays the screen saver.
    HUP) "$sender" --own org.freedesktop.ScreenSaver /org/freedesktop/ScreenSaver \
      org.freedesktop.ScreenSaver ActiveChanged b:true ;;
  esac
}
bus() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    "string:$1" "string:$2" "array:string:${3:-}"
}
# shown_with PROPERTY VALUE: whether a window of the program is shown whose window-manager
# PROPERTY holds VALUE (a dialog's or a popup menu's type, the full-screen state).
shown_with() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    xprop -id "$w" "$1" 2>/dev/null | grep -q "$2" && return 0
  done
  return 1
}
# A dialog, a message box or a busy dialog.
dialog_shown() { shown_with _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DIALOG; }
no_dialog() { ! dialog_shown; }
menu_shown() { shown_with _NET_WM_WINDOW_TYPE '_MENU\b'; }
no_menu() { ! menu_shown; }
# A window over the whole screen (a full-screen view, the display-off cover); the main window is
# maximised only.
covered() { shown_with _NET_WM_STATE _NET_WM_STATE_FULLSCREEN; }
# main_found REGEX: the program's window whose title matches REGEX, in $main.
main_found() { main=$(xdotool search --onlyvisible --pid "$program_pid" --name "$1" 2>/dev/null | head -1); [ -n "$main" ]; }
named() { xdotool search --onlyvisible --pid "$program_pid" --name "$1" >/dev/null 2>&1; }
screen_hash() { import -window root rgb:- 2>/dev/null | md5sum; }
screen_changed() { [ "$(screen_hash)" != "$1" ]; }
# from_menu_bar DESCRIPTION TITLE_KEYS... -- ENTRY_KEYS...: Alt, the keys to a title of the menu
# bar, Return (the menu opens on its first entry), then the keys to an entry and Return.
from_menu_bar() {
  local what=$1 title=() entry=()
  shift
  while [ "$1" != -- ]; do title+=("$1"); shift; done
  shift
  entry=("$@")
  # A loaded machine may take the Alt before the last menu has handed the keys back, and the keys
  # after it then open nothing: the keys are sent again (three times at most), after an Escape
  # that leaves a menu bar they left marked.
  local attempt tries
  for attempt in 1 2 3; do
    activate "$main"
    xdotool key --delay 80 alt "${title[@]}" Return
    for ((tries = 40; tries > 0; --tries)); do
      menu_shown && break
      running || { program_ended; fail "$case: $what: the program ended with status $status"; }
      nap 0.25
    done
    menu_shown && break
    [ "$attempt" -lt 3 ] || fail "$case: $what: not seen after $attempt tries of 10 s"
    xdotool key Escape
  done
  xdotool key --delay 80 "${entry[@]}" Return
  await "$what to close" no_menu
}
# The card change's busy dialog, caught: the program is stopped the moment the window manager
# takes a window of it on (the root window's list of clients changes) and held when that window
# is the dialog, so that on every machine the slow step still runs when the signal comes.
hold_busy_dialog() {
  local line ready="" i
  await "no dialog before the card change" no_dialog
  coproc ROOT_EVENTS { exec stdbuf -oL xev -root -event property; }
  # The watcher listens once a property set here reaches it.
  for ((i = 0; i < deadline * 5 && !ready; ++i)); do
    xprop -root -f _TEST_WATCH 8s -set _TEST_WATCH "$i"
    while read -r -t 0.2 -u "${ROOT_EVENTS[0]}" line; do
      [[ $line == *"(_TEST_WATCH)"* ]] && ready=1 && break
    done
  done
  [ -n "$ready" ] || fail "$case: the watch on the root window did not start"
  bus QPE/Card 'mtabChanged()'
  while read -r -t "$deadline" -u "${ROOT_EVENTS[0]}" line; do
    [[ $line == *"(_NET_CLIENT_LIST)"* ]] || continue
    kill -STOP "$program_pid"
    stopped=1
    # The server serves its clients in turn: once a new client of ours has been answered, it
    # has read what the program sent before it stopped, and a dialog shown now means that the
    # slow step runs.
    xdotool getmouselocation >/dev/null
    dialog_shown && break
    kill -CONT "$program_pid"
    stopped=
  done
  kill "$ROOT_EVENTS_PID"
  wait "$ROOT_EVENTS_PID" 2>/dev/null || true
  [ -n "$stopped" ] || fail "$case: the busy dialog of the card change: not seen within $deadline s"
}

# --- lumenReader: a plain-text book, and a home whose book folder is large.
books="$work/reader/Documents/Book_Files"
book="$books/HOSHIZORA.TXT"
# links FILE COUNT FORMAT: COUNT more names for FILE beside it (printf FORMAT of 1..COUNT): a large
# folder whose contents take no room.
links() {
  python3 - "$@" <<'LINKS'
import os, sys
source, count, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
for i in range(1, count + 1):
    os.link(source, os.path.join(os.path.dirname(source), name % i))
LINKS
}
reader_fixture() {
  mkdir -p "$books" "$work/reader-busy/Documents/Book_Files"
  cp "$source_dir/samples/Book_Files/HOSHIZORA.TXT" "$books/"
  cp "$book" "$work/reader-busy/Documents/Book_Files/B00000.TXT"
  links "$work/reader-busy/Documents/Book_Files/B00000.TXT" 9999 B%05d.TXT
}

# settings_field OFFSET: the signed 32-bit word of the settings file at OFFSET.
settings_field() { od -An -t d4 -j "$1" -N 4 "$HOME/lumenReader" | tr -d ' '; }
settings_book() { dd if="$HOME/lumenReader" bs=1 skip=28 count=256 2>/dev/null | tr -d '\0'; }

reader_start() {
  if [ "$state" = busy ]; then
    export HOME="$work/reader-busy"
  else
    export HOME="$work/reader"
  fi
  rm -f "$HOME/lumenReader" "$HOME/lumenReaderH"
  if [ "$state" = busy ]; then
    env --default-signal=TERM,INT,HUP "$reader" >"$work/program.log" 2>&1 &
    program_pid=$!
    await "the book list" main_found '^ルーメンリスト$'
    hold_busy_dialog
    return
  fi
  env --default-signal=TERM,INT,HUP "$reader" "$book" >"$work/program.log" 2>&1 &
  program_pid=$!
  await "the book" main_found '^星空'
  # Two pages on: the place the settings must keep.
  local before
  before=$(screen_hash)
  activate "$main"
  xdotool key --delay 80 Next Next
  await "the pages turned" screen_changed "$before"
  case $state in
    # lumenReader has no display-off view of its own: the message changes nothing on its screen.
    display-off) display_off "$signal" ;;
    dialog)
      # 移動 > ％指定移動 (the third entry from the end)
      from_menu_bar "the 移動 menu" -- Up Up Up
      await "the percent dialog" named '^％指定移動$'
      ;;
    full-screen)
      # 移動 > 全画面表示 (the second entry)
      from_menu_bar "the 移動 menu" -- Down
      await "the full-screen view" covered
      ;;
  esac
}
reader_check() {
  [ "$(head -c 6 "$HOME/lumenReader" 2>/dev/null)" = RUD2.2 ] || fail "$case: no settings written"
  [ -s "$HOME/lumenReaderH" ] || fail "$case: no hidden-title list written"
  if [ "$state" = busy ]; then
    [ "$(settings_book)" = "$HOME/Documents/Book_Files/" ] || fail "$case: the settings name '$(settings_book)'"
    return
  fi
  [ "$(settings_book)" = "$book" ] || fail "$case: the settings name '$(settings_book)', not the book"
  [ "$(settings_field 376)" -gt 0 ] || fail "$case: the reading place was not kept: $(settings_field 376)"
  local full=0
  [ "$state" = full-screen ] && full=1
  [ "$(settings_field 10928)" = "$full" ] || fail "$case: full screen recorded as $(settings_field 10928)"
}

# --- TuneDeck: a small folder with the tune to hand over (and its effect picture), a large one
# with the same tunes among many, both in the library; a playlist.
player_home="$work/player"
music="$player_home/Documents/Music_Files"
data="$player_home/Applications/TuneDeck"
playlist="$data/.playlist/list.m3u"
# player_config FOLDER VIEW: the file list of FOLDER with its cursor on the long tune, the library
# of both folders; a tune that starts to play shows the playing view (VIEW 0) or leaves the list
# on the screen (1).
player_config() {
  cat >"$player_home/.config/TuneDeck.conf" <<CONF
[Parameters]
CurrentDir=$1
LastFocus=$1/long.mp3
ListMode=0
CurrentPlaylist=$playlist
ChangePlaybackScreen=$2

[Library]
LibraryFirst=false
EffectOn=true
InternalDir=false
WmpDir=false
CF=false
SD=false
Other=true
OtherDir=$music
CONF
}
player_fixture() {
  mkdir -p "$music/tunes/snq" "$music/many" "$data/.playlist" "$player_home/.config" "$work/template"
  # Long enough to be still playing whatever the machine's load; the other is short.
  sox -q -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 120 sine 440 gain -12
  lame --quiet --nohist -b 64 "$work/long.wav" "$music/tunes/long.mp3"
  sox -q -n -r 44100 -c 2 -b 16 "$work/short.wav" synth 1 sine 660 gain -12
  lame --quiet --nohist -b 64 "$work/short.wav" "$music/tunes/other.mp3"
  convert -size 160x120 xc:magenta "$music/tunes/snq/picture.png"
  printf '#SNQTVXVGA\n#SNQINF:0\t%s\n' picture.png >"$music/tunes/snq/long.snq"
  cp "$music/tunes/long.mp3" "$music/tunes/other.mp3" "$music/many/"
  links "$music/many/other.mp3" 1999 F%04d.mp3
  # The library of both folders, with four plays of each long tune recorded before.
  player_config "$music/tunes" 0
  {
    printf 'header\n'
    for t in "$music/tunes/long.mp3" "$music/many/long.mp3"; do printf '%s\t4\t0\t0\t\t\n' "$t"; done
  } >"$data/.library.attr2"
  HOME="$player_home" "$library_tool" scan >"$work/library.log" 2>&1 || fail "the library scan: $(tail -3 "$work/library.log")"
  grep -q "^$music/many/long.mp3	4	" "$data/.library.attr2" || fail "the library scan lost the records"
  cp "$data/.library" "$data/.library.attr2" "$work/template/"
}

# The caption names the tune that plays.
tune_caption() { main_found '^long\.mp3 - Tune Deck$'; }
sound_started() { [ -s "$work/sound.wav.part" ]; }
player_start() {
  export HOME="$player_home"
  # The busy dialog belongs to the list of the large folder, which stays on the screen while
  # the tune plays.
  folder="$music/tunes" view=0
  [ "$state" = busy ] && folder="$music/many" view=1
  tune="$folder/long.mp3"
  player_config "$folder" "$view"
  printf '#EXTM3U\n%s\n' "$folder/other.mp3" >"$playlist"
  cp "$work/template/.library" "$work/template/.library.attr2" "$data/"
  rm -f "$work"/sound*.wav*
  PLATFORM_MESSAGE_ANSWER=no PLATFORM_AUDIO="wav:$work/sound.wav" env --default-signal=TERM,INT,HUP "$player" \
    >"$work/program.log" 2>&1 &
  program_pid=$!
  await "the window" main_found '^Tune Deck - Filelist$'
  # Handed over once the start has listed the folder (its cursor row is drawn in the selection's
  # colour), so that the hand-over does not race with the start's own list.
  await "the list's cursor" colour_shown '#308DC7'
  bus QPE/Application/tunedeck 'setDocument(QString)' "$tune"
  await "the handed-over tune to play" tune_caption
  await "the first sound" sound_started
  # Mode > repeat (its last entry) and Playlist > Add to playlist (its first): the tune that
  # plays. Once a menu has gone its entry has been carried out.
  activate "$main"
  from_menu_bar "the mode menu" Right Right -- Up
  from_menu_bar "the playlist menu" Left Left --
  case $state in
    display-off)
      display_off "$signal"
      await "the display-off cover" covered
      ;;
    dialog)
      # Option > About (the last entry)
      from_menu_bar "the option menu" Left -- Up
      await "the About dialog" named '^Version$'
      ;;
    full-screen)
      await "the effect picture" colour_shown magenta
      local x y w h
      read -r x y w h < <(colour_box magenta)
      xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
      await "the full-screen view" covered
      ;;
    busy) hold_busy_dialog ;;
  esac
}
player_check() {
  # The play order "all, repeated" (1) is "normal" (0, the default) with "repeat" on.
  grep -qx 'RepeatRandom=1' "$HOME/.config/TuneDeck.conf" \
    || fail "$case: the configuration has $(grep '^RepeatRandom=' "$HOME/.config/TuneDeck.conf" || echo 'no RepeatRandom')"
  grep -q "^$tune	5	" "$data/.library.attr2" \
    || fail "$case: the attribute file has $(grep -F "$tune" "$data/.library.attr2" || echo 'no record of the tune')"
  [ "$(grep -v '^#' "$playlist" | tr -d '\r\357\273\277')" = "$folder/other.mp3"$'\n'"$tune" ] \
    || fail "$case: the playlist holds: $(tr '\n' ' ' <"$playlist")"
}

start_window_manager
"${program}_fixture"
# The times from the signal to the exit, "MS CASE" a line.
times=()
for signal in TERM INT HUP; do
  case="$program $state SIG$signal"
  stopped=
  "${program}_start"
  kill "-$signal" "$program_pid"
  [ -n "$stopped" ] && kill -CONT "$program_pid"
  sent=$EPOCHREALTIME
  tries=$((exit_deadline * 50))
  while running; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "$case: the program still runs $exit_deadline s after the signal"
    nap 0.02
  done
  now=$EPOCHREALTIME
  took=$(((${now//[.,]/} - ${sent//[.,]/}) / 1000))
  program_ended
  [ "$status" -eq 0 ] || fail "$case: exit status $status"
  "${program}_check"
  echo "$case: exit 0, files written, $took ms from the signal to the exit"
  times+=("$took $case")
done
# figures LABEL LINE...: the median and the largest of the times of LINE... ("MS CASE").
figures() {
  local label=$1 sorted
  shift
  mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
  echo "$label: median ${sorted[${#sorted[@]} / 2]%% *} ms, largest ${sorted[-1]}"
}
echo PASS
# In the busy state the slow step goes on to its end first.
figures "$program $state: from the signal to the exit" "${times[@]}"
