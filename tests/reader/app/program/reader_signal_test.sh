#!/usr/bin/env bash
# lumenReader ended by a signal while a message box is open, seen from outside: the real program
# under its own X display with a window manager and a private session bus. Each time the box goes
# first, then the window, as a close does: exit status 0, the settings and the hidden-title list
# written.
#   - SIGTERM under the warning about the book named on the command line, which is not there;
#   - SIGHUP while a book is open, under the warning about a second book handed over on the bus
#     that is not there: the settings name the open book.
# Usage: reader_signal_test.sh LUMENREADER SOURCE_DIR.
set -euo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program=${1:?} source_dir=${2:?}
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home"
books="$HOME/Documents/Book_Files"
mkdir -p "$books"
cp "$source_dir"/samples/Book_Files/HOSHIZORA.TXT "$books/"
export PLATFORM_MOUNT_TABLE="$work/mounts"
: > "$PLATFORM_MOUNT_TABLE"
settings="$HOME/lumenReader"
hidden="$HOME/lumenReaderH"

fail() {
  echo "FAIL: $*" >&2
  tail -20 "$work/program.log" >&2 || true
  exit 1
}
# A message box of the program: a dialog window of its process on the screen.
box_open() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && return 0
  done
  return 1
}
caption_starts() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "$1"*) return 0 ;; esac
  done
  return 1
}
# start ARGS...: the program with the signals at their default actions (a shell script's
# background job would have SIGINT ignored).
start() {
  rm -f "$settings" "$hidden"
  QT_QPA_PLATFORM=xcb env --default-signal=TERM,INT,HUP "$program" "$@" > "$work/program.log" 2>&1 &
  pid=$!
}
# ends_with SIGNAL DESCRIPTION: sends the signal; the program ends with status 0, both files written.
ends_with() {
  kill "-$1" "$pid"
  exit_status "$pid" "$2: the end after SIG$1"
  pid=
  [ "$status" -eq 0 ] || fail "$2: exit status $status after SIG$1"
  head -c 6 "$settings" 2>/dev/null | grep -q "RUD2.2" || fail "$2: no settings written"
  [ -s "$hidden" ] || fail "$2: no hidden-title list written"
}

start_window_manager

start "$books/MISSING.TXT"
wait_for "the warning at the start" "$pid" box_open
ends_with TERM "warning at the start"

start "$books/HOSHIZORA.TXT"
wait_for "the book" "$pid" caption_starts '星空'
dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
  string:QPE/Application/lumenReader 'string:setDocument(QString)' "array:string:$books/MISSING.TXT"
wait_for "the warning over the book" "$pid" box_open
ends_with HUP "warning over the book"
grep -qa "HOSHIZORA.TXT" "$settings" || fail "the settings do not name the open book"
echo "PASS"
