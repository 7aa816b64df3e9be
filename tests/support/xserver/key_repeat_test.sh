#!/usr/bin/env bash
# The private X server repeats no held key (with-xvfb.sh starts it so) until a test switches the
# repeat on (key_repeat in x_windows.sh), and stops again when the test switches it off: a key held
# well past the repeat's delay reaches a window once, then more than once, then once again.
# Usage (on a with-xvfb.sh server): key_repeat_test.sh X_WINDOWS_SH
set -uo pipefail
x_windows=${1:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=x_windows.sh
source "$x_windows"
require_tools xev xdotool
work=$(mktemp -d "${TMPDIR:-/tmp}/key-repeat.XXXXXX") || exit 1
xev -event keyboard -name key-repeat-test >"$work/events" 2>&1 &
program_pid=$!
trap 'kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; rm -rf "$work"' EXIT

wait_for "the event window" "$program_pid" window_shown '^key-repeat-test$'
window=$(window_named '^key-repeat-test$')
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((window))" ] || { xdotool windowfocus "$window"; false; }; }
wait_for "the event window to take the keys" "$program_pid" focused

count() { grep -c "^$1 event" "$work/events"; }
# presses_of_a_held_key: the presses the window got of one key held 1.5 s (the server's default
# repeat starts after 660 ms and then repeats 25 times a second), read once the key's last event
# at the window is a release newer than those before the hold.
presses_of_a_held_key() {
  local presses releases
  presses=$(count KeyPress) releases=$(count KeyRelease)
  xdotool keydown a
  sleep 1.5
  xdotool keyup a
  released() {
    [ "$(count KeyRelease)" -gt "$releases" ] \
      && [ "$(grep -E '^Key(Press|Release) event' "$work/events" | tail -n 1 | cut -d' ' -f1)" = KeyRelease ]
  }
  wait_for "the key's release at the window" "$program_pid" released
  echo $(($(count KeyPress) - presses))
}

failures=0
expect() { # expect WHAT WANT GOT: WANT is "1" or ">1"
  local ok=no
  case $2 in
    1) [ "$3" -eq 1 ] && ok=yes ;;
    '>1') [ "$3" -gt 1 ] && ok=yes ;;
  esac
  if [ "$ok" = yes ]; then
    echo "ok    $1: $3 presses"
  else
    echo "FAIL  $1: $3 presses, want $2" >&2
    failures=$((failures + 1))
  fi
}
expect "as the server starts" 1 "$(presses_of_a_held_key)"
key_repeat on
expect "with the repeat on" '>1' "$(presses_of_a_held_key)"
key_repeat off
expect "with the repeat off again" 1 "$(presses_of_a_held_key)"
[ "$failures" -eq 0 ] && echo PASS
