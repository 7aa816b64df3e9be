#!/usr/bin/env bash
# A termination signal while the close's saves fail, seen from outside: the real program on its own
# X display with a window manager, its home folder a file system with no room left (a small tmpfs
# in a mount namespace of the test's own, filled after a first run has written the program's
# files; where no namespace may be made, a home folder without write permission). No one is there
# to answer a box, so nothing may wait for one:
#   signal  the signal starts the close: the failures are written to the log and no box is shown;
#   box     a user's close (the window manager's close key) shows the first failure's box, and
#           the signal comes while it is open: the box goes, its text and the failures after it
#           are written to the log.
# Each time the program ends with exit status 0 within $exit_deadline seconds of the signal (a
# bound that only a wait for a person passes), and the files of the first run are whole and
# alone, nothing written beside them.
# Usage: termination_full_home_test.sh PROGRAM LUMENREADER TUNEDECK TUNEDECK_LIBRARY SOURCE_DIR;
# PROGRAM is reader or player. Exits 77 (skipped) when a tool is missing, or when neither a mount
# namespace nor a folder without write permission can be had (a superuser without namespaces).
set -euo pipefail
program=${1:?} reader=${2:?} player=${3:?} library_tool=${4:?} source_dir=${5:?}
case $program in reader | player) ;; *) echo "unknown program '$program'" >&2; exit 2 ;; esac
for tool in xdotool xprop openbox dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
# The whole test runs in a mount namespace of its own, on a session bus of its own there (a bus
# outside would not take the namespace's user), so that the small file system is the program's
# home folder and goes with the test.
if [ -z "${FULL_HOME_NAMESPACE:-}" ]; then
  if unshare -rm true 2>/dev/null; then
    FULL_HOME_NAMESPACE=full exec unshare -rm -- dbus-run-session -- "$0" "$@"
  fi
  [ "$(id -u)" -ne 0 ] || { echo "SKIP: no mount namespace may be made here, and permissions bind no superuser" >&2; exit 77; }
  FULL_HOME_NAMESPACE=read-only exec dbus-run-session -- "$0" "$@"
fi
. "$(dirname "$0")/../../support/xserver/program-steps.sh"
failure_shot=${LUMEN_FAILURE_SHOTS:-${TMPDIR:-/tmp}}/termination-full-home-$program-failure.png
work=$(mktemp -d)
# The program and the window manager are waited for before the home folder goes: a process that
# still holds the file system keeps it mounted (and the folder in place).
cleanup() {
  set +e
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  [ "$FULL_HOME_NAMESPACE" != full ] || umount "$work/home" 2>/dev/null || umount -l "$work/home" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exit_deadline=${exit_deadline:-10}
export HOME="$work/home" QT_QPA_PLATFORM=xcb PLATFORM_MOUNT_TABLE="$work/mounts" PLATFORM_SCREEN_SIZE=640x480
: >"$PLATFORM_MOUNT_TABLE"
# The toolkit's caches stay out of the small file system.
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
if [ "$FULL_HOME_NAMESPACE" = full ]; then
  mount -t tmpfs -o size=4m tmpfs "$HOME"
fi

fail() {
  echo "FAIL: $*" >&2
  failure_screen
  tail -20 "$work/program.log" >&2 || true
  exit 1
}
# Whether a window of the program is shown whose name matches the regular expression.
shown() { xdotool search --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
# box_shown [NAME]: a dialog window of the program is shown (named NAME when given: a message box).
box_shown() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" ${1:+--name "$1"} 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && return 0
  done
  return 1
}
# activate_main NAME: makes the program's window named NAME the active one, as a tap on it would,
# once no dialog of the program is shown (lumenReader names its list while the busy dialog of
# listing it is still up, and that dialog would take a key meant for the window); asked again at
# every look (a window manager that is busy, a window that is being replaced).
activate_main() {
  wait_for "the window $1 to become active" "$pid" main_active "$1"
}
main_active() {
  local w
  ! box_shown || return 1
  for w in $(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null); do
    # A dialog may carry the window's name.
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_NORMAL || continue
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ] && return 0
    xdotool windowactivate "$w" 2>/dev/null
  done
  return 1
}
# A popup menu of the program is open.
menu_shown() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_MENU\b' && return 0
  done
  return 1
}
no_menu() { ! menu_shown; }
# TuneDeck's Mode > repeat (the third title's last entry), chosen with the keyboard: a change the
# configuration must keep, so that the close writes it.
change_play_mode() {
  activate_main "$list"
  xdotool key --delay 80 alt Right Right Return
  wait_for "the Mode menu" "$pid" menu_shown
  xdotool key --delay 80 Up Return
  wait_for "the Mode menu to close" "$pid" no_menu
}
# start ARGUMENT...: the program, its signals at their default actions.
start() {
  env --default-signal=TERM,INT,HUP "$binary" "$@" >"$work/program.log" 2>&1 &
  pid=$!
}
# ends_on SIGNAL CASE: sends the signal; the program ends with status 0 within the bound.
ends_on() {
  local sent=${EPOCHREALTIME//[!0-9]/} tenths=$((exit_deadline * 10)) took
  kill "-$1" "$pid"
  until ended "$pid"; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || fail "$2: the program still runs $exit_deadline s after SIG$1"
    sleep 0.1
  done
  took=$(((${EPOCHREALTIME//[!0-9]/} - sent) / 1000))
  status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$2: exit status $status after SIG$1"
  echo "$2: exit 0, $took ms after SIG$1"
}
# logged CASE TEXT [HOW]: the log says that the box of TEXT was not shown (or HOW it went).
logged() {
  grep -qF "${3:-not shown}, the program is ending on a signal: $2" "$work/program.log" \
    || fail "$1: the log does not tell '${3:-not shown}, ...: $2'"
}
# close_by_key BOX: the window manager's close key pressed on the active list, as a user closes
# it, until the box named BOX (the first failed save's) is shown. Under load a key has now and then
# left the list as it was: no box and no other window of the program, the list still active well
# after the key. Only then is the key pressed again (three times at most), with a note of what the
# screen held; the box comes well within that wait, so a second key does not meet it.
close_by_key() {
  local attempt
  for attempt in 1 2 3; do
    activate_main "$list"
    xdotool key alt+F4
    for _ in $(seq 100); do
      box_shown "$1" && return 0
      sleep 0.1
    done
    list_alone || break
    echo "note  the close key left the list as it was (key $attempt; windows: $(program_windows))"
  done
  wait_for "the box of the failed save" "$pid" box_shown "$1"
}
# The program shows only its list, and the list is the active window.
list_alone() {
  local shown listed
  shown=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
  listed=$(xdotool search --onlyvisible --pid "$pid" --name "$list" 2>/dev/null)
  [ -n "$listed" ] && [ "$shown" = "$listed" ] && [ "$listed" = "$(xdotool getactivewindow 2>/dev/null)" ]
}
# The program's shown windows, each with its name and type, and the active window.
program_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    printf '%s "%s" %s; ' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)" \
      "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //')"
  done
  printf 'active %s' "$(xdotool getactivewindow 2>/dev/null)"
}
# The files in the home folder with their contents, one a line, to compare with the first run's.
home_files() { (cd "$HOME" && find . -type f ! -name filler -exec md5sum {} + | sort -k 2); }

if [ "$program" = reader ]; then
  binary=$reader
  mkdir -p "$HOME/Documents/Book_Files"
  cp "$source_dir/samples/Book_Files/HOSHIZORA.TXT" "$HOME/Documents/Book_Files/"
  list='^ルーメンリスト$'
else
  binary=$player
  mkdir -p "$HOME/.config" "$HOME/Documents/Music_Files"
  # An empty library, read at the start: the close writes its attribute file. The file list is
  # shown (the library's view would ask to fill it).
  printf '[Parameters]\nListMode=0\n\n[Library]\nLibraryFirst=false\nInternalDir=true\n' \
    >"$HOME/.config/TuneDeck.conf"
  "$library_tool" scan >"$work/library.log" 2>&1 || fail "the library scan: $(tail -3 "$work/library.log")"
  list='^Tune Deck - Filelist$'
fi

start_window_manager
# The first run writes the files that the full file system must keep whole.
start
wait_for "the first run's window" "$pid" shown "$list"
ends_on TERM "first run"
if [ "$program" = reader ]; then
  files="lumenReader lumenReaderH"
else
  files=".config/TuneDeck.conf Applications/TuneDeck/.library.attr2"
fi
for f in $files; do [ -s "$HOME/$f" ] || fail "the first run wrote no $f"; done
home_files >"$work/before"
if [ "$FULL_HOME_NAMESPACE" = full ]; then
  dd if=/dev/zero of="$HOME/filler" bs=4k 2>/dev/null || true
else
  find "$HOME" -type d -exec chmod a-w {} +
fi

# signal: the close that the signal starts finds its saves failing.
if [ "$program" = reader ]; then
  start "$HOME/Documents/Book_Files/HOSHIZORA.TXT"
  wait_for "the book" "$pid" shown '^星空'
else
  start
  wait_for "the window" "$pid" shown "$list"
  change_play_mode
fi
ends_on TERM "signal"
if [ "$program" = reader ]; then
  logged signal "設定ファイルの書きこみに失敗しました。"
else
  logged signal "Error: Unable to save file $HOME/Applications/TuneDeck/.library.attr2"
  logged signal "Error: Unable to save file $HOME/.config/TuneDeck.conf"
fi
home_files | diff "$work/before" - >&2 || fail "signal: the files of the first run changed"

# box: the user closes the window, the first failure's box waits, and the signal comes.
start
wait_for "the window" "$pid" shown "$list"
[ "$program" = reader ] || change_play_mode
if [ "$program" = reader ]; then
  close_by_key '^lumenReader$'
  ends_on HUP "box"
  # The same text for the hidden-title list, then the settings.
  logged box "設定ファイルの書きこみに失敗しました。" "closed unanswered"
  logged box "設定ファイルの書きこみに失敗しました。"
else
  close_by_key '^Error$'
  ends_on INT "box"
  logged box "Unable to save file $HOME/Applications/TuneDeck/.library.attr2" "closed unanswered"
  logged box "Error: Unable to save file $HOME/.config/TuneDeck.conf"
fi
home_files | diff "$work/before" - >&2 || fail "box: the files of the first run changed"
echo PASS
