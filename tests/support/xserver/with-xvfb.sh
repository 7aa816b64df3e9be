#!/usr/bin/env bash
# with-xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
# Runs COMMAND with DISPLAY on a private Xvfb, and on a private session bus, and ends both after
# it; exits with COMMAND's status. The server itself takes a display number that is free and tells
# it back (-displayfd): any number of test suites may start at once on one machine and no two
# share a display, where choosing a free number first and starting the server on it after leaves a
# moment in which another suite chooses the same number.
set -uo pipefail

server_args="-screen 0 1024x768x24"
if [ "${1:-}" = "-s" ] && [ $# -ge 2 ]; then
  server_args=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX") || exit 1
server=
# The server is asked to end and given 10 s; one that has not ended by then is killed, so that
# the run never outlives its command by more than that. Only the server itself is waited for and
# killed: a process of that number that is not this script's child is another one.
server_alive() {
  local _pid _name state parent
  read -r _pid _name state parent _ 2>/dev/null <"/proc/$server/stat" || return 1
  [ "$state" != Z ] && [ "$parent" = $$ ]
}
finish() {
  if [ -n "$server" ]; then
    server_alive && kill "$server" 2>/dev/null
    local tenths=0
    while server_alive && [ $tenths -lt 100 ]; do
      sleep 0.1
      tenths=$((tenths + 1))
    done
    if server_alive; then
      echo "with-xvfb.sh: Xvfb did not end within 10 s of being asked to; killed it" >&2
      kill -KILL "$server" 2>/dev/null
    fi
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 129' HUP
trap 'exit 130' INT

mkfifo "$work/display" || exit 1
# Only the command's clients may connect: a program of another run that names this display by
# chance is refused instead of drawing here. The server takes every cookie of its file, whatever
# display the entry names; a client looks its cookie up by the display's number.
cookie=$(mcookie) || exit 1
: >"$work/server.auth" && : >"$work/client.auth" || exit 1 # xauth warns of files it makes
xauth -q -f "$work/server.auth" add :0 . "$cookie" || exit 1
# The server writes the number of the display it took, and a line end, once it accepts clients.
# -noreset: a server left by its last client starts over, and a client connecting meanwhile (a
# window manager started just after a script asked the screen's size) is refused. Nothing of the
# server's, nor of the keymap compilers it starts, holds the run's own output open: a test runner
# reads that to its end. -r: the server repeats no held key unless the given arguments switch the
# repeat on (r) or the test does (key_repeat in x_windows.sh). A loaded machine can leave xdotool
# asleep between a press and its release for longer than the repeat's delay, and a key repeated
# then is a second key.
# shellcheck disable=SC2086 # the server arguments are separate words
Xvfb -displayfd 3 -nolisten tcp -noreset -auth "$work/server.auth" -r $server_args 3>"$work/display" \
  </dev/null >"$work/server.log" 2>&1 &
server=$!
display=
read -r -t 120 display <"$work/display"
if [ -z "$display" ]; then
  echo "with-xvfb.sh: Xvfb did not start: $(tail -n 5 "$work/server.log")" >&2
  exit 1
fi
xauth -q -f "$work/client.auth" add ":$display" . "$cookie" || exit 1

# The command runs on a private session bus as well, which ends with it: a client of the display
# that asks for the session bus and finds none starts a bus daemon of its own for the display,
# which outlives the run, and one that finds the bus of the desktop the tests were started from
# sends its messages there. Without dbus-run-session the command has no session bus at all.
if command -v dbus-run-session >/dev/null; then
  XAUTHORITY="$work/client.auth" DISPLAY=":$display" dbus-run-session -- "$@"
else
  XAUTHORITY="$work/client.auth" DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS=disabled: "$@"
fi
status=$?
exit "$status"
