#!/usr/bin/env bash
# The real lumenReader process on an X server (run on a private Xvfb by the test command): a screen
# below 640x480 in both orientations is refused with the warning and exit status 0, writing
# nothing; a document path over 255 bytes on the command line is refused with its warning and the
# program goes on to its list, and SIGTERM then ends it cleanly. Message boxes are answered through PLATFORM_MESSAGE_ANSWER, which
# writes each text to standard error.
set -uo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program="$1"
source_dir="$2"
work="$(mktemp -d)"
trap '[ -z "${pid:-}" ] || stop_process "$pid"; rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/Documents/Book_Files"
cp "$source_dir"/samples/Book_Files/* "$HOME/Documents/Book_Files/"
export PLATFORM_MESSAGE_ANSWER=yes
export PLATFORM_MOUNT_TABLE="$work/mounts"
: > "$PLATFORM_MOUNT_TABLE"
fail() { echo "FAIL: $*"; cat "$work"/*.err "$work"/*.log 2>/dev/null | head -20; exit 1; }

PLATFORM_SCREEN_SIZE=639x479 "$program" > "$work/small.out" 2> "$work/small.err" &
pid=$!
exit_status "$pid" "small screen: the end after the warning"
pid=
[ "$status" -eq 0 ] || fail "small screen: exit status $status"
grep -q "message: この機種では実行できません" "$work/small.err" || fail "small screen: no warning"
[ ! -e "$HOME/lumenReader" ] || fail "small screen: settings were written"
[ ! -e "$HOME/lumenReaderH" ] || fail "small screen: hidden-title list was written"

long="$HOME/Documents/Book_Files/$(printf 'x%.0s' $(seq 1 300)).TXT"
PLATFORM_SCREEN_SIZE=480x640 "$program" "$long" > "$work/long.out" 2> "$work/long.err" &
pid=$!
wait_for "long path: the warning" "$pid" grep -q "message: ファイル名が長すぎます" "$work/long.err"
kill -0 "$pid" 2>/dev/null || fail "long path: the program ended"

# SIGTERM closes the program as closing its window does: status 0, the settings (recording the
# listed folder) and the hidden-title list written.
kill -TERM "$pid"
exit_status "$pid" "terminate: the end after SIGTERM"
pid=
[ "$status" -eq 0 ] || fail "terminate: exit status $status"
[ "$(stat -c %s "$HOME/lumenReader")" -eq 11396 ] || fail "terminate: no settings file"
head -c 6 "$HOME/lumenReader" | grep -q "RUD2.2" || fail "terminate: settings magic"
[ "$(stat -c %s "$HOME/lumenReaderH")" -eq 12 ] || fail "terminate: no hidden-title list"
# A file-size limit, as a full disk: the program is not ended by SIGXFSZ; it says the settings
# could not be written and keeps the settings and the hidden-title list byte for byte. A FIFO
# handed over as the book is refused by its kind (the open used to block for ever, and the
# program then no longer ended on SIGTERM). The temporary files of a save cut short earlier
# ("lumenReader.XXXXXX", "lumenReaderH.XXXXXX") are gone after the start.
{
  printf 'TTH1.00\0\004\0\0\0'
  for n in 1 2 3 4; do printf '/b/%s.TXT' "$n"; head -c 249 /dev/zero; done
} > "$HOME/lumenReaderH"
[ "$(stat -c %s "$HOME/lumenReaderH")" -eq 1040 ] || fail "limit: hidden-title list not made"
cp "$HOME/lumenReader" "$work/settings.before"
cp "$HOME/lumenReaderH" "$work/hidden.before"
: > "$HOME/lumenReader.Ab12Cd"
: > "$HOME/lumenReaderH.zz34Yy"
fifo="$HOME/Documents/Book_Files/PIPE.TXT"
mkfifo "$fifo"
(
  ulimit -f 1
  exec env PLATFORM_SCREEN_SIZE=480x640 "$program" "$fifo"
) > "$work/limit.out" 2> >(cat > "$work/limit.log") &
pid=$!
refused() { grep -q "message: このファイルは開けません。" "$work/limit.log" 2>/dev/null; }
wait_for "FIFO: the refusal" "$pid" refused
[ ! -e "$HOME/lumenReader.Ab12Cd" ] && [ ! -e "$HOME/lumenReaderH.zz34Yy" ] || fail "leftovers of a cut save remain"
kill -TERM "$pid"
exit_status "$pid" "limit: the end after SIGTERM"
pid=
[ "$status" -eq 0 ] || fail "limit: exit status $status"
# Reported twice: once for the hidden-title list, once for the settings.
reported() { grep -c "message: 設定ファイルの書きこみに失敗しました。" "$work/limit.log"; }
reported_twice() { [ "$(reported)" -ge 2 ]; }
wait_for "limit: both failed writes reported" "$$" reported_twice
[ "$(reported)" -eq 2 ] || fail "limit: the failed writes were not both reported"
cmp -s "$HOME/lumenReader" "$work/settings.before" || fail "limit: the settings file changed"
cmp -s "$HOME/lumenReaderH" "$work/hidden.before" || fail "limit: the hidden-title list changed"
[ "$(ls -A "$HOME" | grep -c '^lumenReader.*\.')" -eq 0 ] || fail "limit: a temporary file was left"
echo "PASS"
