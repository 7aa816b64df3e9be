#!/usr/bin/env bash
# The real lumenReader process on an X server (run under xvfb-run by the test command): a screen
# below 640x480 in both orientations is refused with the warning and exit status 0, writing
# nothing; a document path over 255 bytes on the command line is refused with its warning and the
# program goes on to its list, and SIGTERM then ends it cleanly. Message boxes are answered through PLATFORM_MESSAGE_ANSWER, which
# writes each text to standard error.
set -uo pipefail
program="$1"
source_dir="$2"
work="$(mktemp -d)"
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/Documents/Book_Files"
cp "$source_dir"/samples/Book_Files/* "$HOME/Documents/Book_Files/"
export PLATFORM_MESSAGE_ANSWER=yes
export PLATFORM_MOUNT_TABLE="$work/mounts"
: > "$PLATFORM_MOUNT_TABLE"
fail() { echo "FAIL: $*"; cat "$work"/*.err 2>/dev/null | head -20; exit 1; }

PLATFORM_SCREEN_SIZE=639x479 timeout 120 "$program" > "$work/small.out" 2> "$work/small.err"
status=$?
[ "$status" -eq 0 ] || fail "small screen: exit status $status"
grep -q "message: この機種では実行できません" "$work/small.err" || fail "small screen: no warning"
[ ! -e "$HOME/lumenReader" ] || fail "small screen: settings were written"
[ ! -e "$HOME/lumenReaderH" ] || fail "small screen: hidden-title list was written"

long="$HOME/Documents/Book_Files/$(printf 'x%.0s' $(seq 1 300)).TXT"
PLATFORM_SCREEN_SIZE=480x640 "$program" "$long" > "$work/long.out" 2> "$work/long.err" &
pid=$!
for _ in $(seq 1 600); do
  grep -q "message: ファイル名が長すぎます" "$work/long.err" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "message: ファイル名が長すぎます" "$work/long.err" || fail "long path: no warning"
kill -0 "$pid" 2>/dev/null || fail "long path: the program ended"

# SIGTERM closes the program as closing its window does: status 0, the settings (recording the
# listed folder) and the hidden-title list written.
kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "terminate: exit status $status"
[ "$(stat -c %s "$HOME/lumenReader")" -eq 11396 ] || fail "terminate: no settings file"
head -c 6 "$HOME/lumenReader" | grep -q "RUD2.2" || fail "terminate: settings magic"
[ "$(stat -c %s "$HOME/lumenReaderH")" -eq 12 ] || fail "terminate: no hidden-title list"
echo "PASS"
