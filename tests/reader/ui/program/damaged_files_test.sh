#!/usr/bin/env bash
# lumenReader started over damaged saved files, seen from outside: the hidden-title list of three
# titles cut in half and a settings file of random bytes, with the temporary files that saves cut
# short left beside them and names like theirs that are no temporaries. One message box tells both
# files and their copies (answered through PLATFORM_MESSAGE_ANSWER, which writes each text to
# standard error); the temporaries are gone, the other names kept; SIGTERM ends the program, which
# writes both files whole (the list with its one whole title) and leaves the copies as they were.
# A second start over the whole files tells nothing. A third, over settings of random bytes that
# name a book, shows the notice alone: the book is not looked for.
# Usage: damaged_files_test.sh LUMENREADER.
set -uo pipefail
program=${1:?}
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME/Documents/Book_Files"
export PLATFORM_MESSAGE_ANSWER=yes PLATFORM_SCREEN_SIZE=480x640 PLATFORM_MOUNT_TABLE="$work/mounts"
: > "$PLATFORM_MOUNT_TABLE"
fail() { echo "FAIL: $*"; cat "$work"/*.err 2>/dev/null | head -40; exit 1; }
# Settings of random bytes are read as they stand; the book they may name is not opened.

{
  printf 'TTH1.00\0\003\0\0\0'
  for n in 1 2 3; do printf '/b/%s.TXT' "$n"; head -c 249 /dev/zero; done
} | head -c 391 > "$HOME/lumenReaderH"
{ printf 'Z'; head -c 11395 /dev/urandom; } > "$HOME/lumenReader"
cp "$HOME/lumenReaderH" "$work/hidden.before"
cp "$HOME/lumenReader" "$work/settings.before"
temporaries="lumenReader.Ab12Cd lumenReaderH.zz34Yy"
others="lumenReader.backup lumenReaderH.abcdef lumenReader.Ab12C lumenReaderX.Ab12Cd"
for name in $temporaries $others; do echo x > "$HOME/$name"; done

# start NAME: the program in the background, its standard error in $work/NAME.err. A long path
# handed over is refused with its own box once the start is done: the mark that it is.
start() {
  "$program" "$HOME/Documents/Book_Files/$(printf 'x%.0s' $(seq 1 300)).TXT" \
    > "$work/$1.out" 2> "$work/$1.err" &
  pid=$!
  local deadline=$((SECONDS + 120))
  until grep -q "message: ファイル名が長すぎます" "$work/$1.err"; do
    kill -0 "$pid" 2>/dev/null || fail "$1: the program ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: the start was not done within two minutes"
    sleep 0.2
  done
}
stop() {
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

start first
# One box names both files.
[ "$(grep -c "^message: $HOME/lumenReader" "$work/first.err")" -eq 1 ] || fail "not one notice"
[ "$(grep -c "もとのファイルの控えを" "$work/first.err")" -eq 2 ] || fail "not both copies told"
grep -q "$HOME/lumenReader は" "$work/first.err" || fail "notice: no settings file"
grep -q "もとのファイルの控えを $HOME/lumenReader.broken に残しました" "$work/first.err" || fail "notice: no settings copy"
grep -q "$HOME/lumenReaderH は途中で切れています" "$work/first.err" || fail "notice: no cut list"
grep -q "そのうち欠けていない 1 件を使います" "$work/first.err" || fail "notice: titles kept"
grep -q "もとのファイルの控えを $HOME/lumenReaderH.broken に残しました" "$work/first.err" || fail "notice: no list copy"
for name in $temporaries; do [ ! -e "$HOME/$name" ] || fail "temporary $name left"; done
for name in $others; do [ -e "$HOME/$name" ] || fail "$name removed"; done
stop first

cmp -s "$HOME/lumenReader.broken" "$work/settings.before" || fail "settings copy differs"
cmp -s "$HOME/lumenReaderH.broken" "$work/hidden.before" || fail "list copy differs"
[ "$(stat -c %s "$HOME/lumenReader")" -eq 11396 ] || fail "settings not written whole"
head -c 6 "$HOME/lumenReader" | grep -q "RUD2.2" || fail "settings magic"
[ "$(stat -c %s "$HOME/lumenReaderH")" -eq 269 ] || fail "the list is not its one whole title"

start second
! grep -q "もとのファイルの控えを" "$work/second.err" || fail "second start: told again"
stop second
[ ! -e "$HOME/lumenReader.broken-2" ] && [ ! -e "$HOME/lumenReaderH.broken-2" ] || fail "copied again"
# Settings of random bytes once more, naming a book that is not there, and no book handed over:
# what a damaged file names is not opened, so the notice is the one box of the start.
{ printf 'Z'; head -c 11395 /dev/urandom; } > "$HOME/lumenReader"
printf '/gone/book.TXT\0' | dd of="$HOME/lumenReader" bs=1 seek=28 conv=notrunc status=none
"$program" > "$work/third.out" 2> "$work/third.err" &
pid=$!
deadline=$((SECONDS + 120))
until grep -q "its book is not resumed\|ファイルが見つかりません" "$work/third.err"; do
  kill -0 "$pid" 2>/dev/null || fail "third: the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "third: the start was not done within two minutes"
  sleep 0.2
done
stop third
! grep -q "ファイルが見つかりません" "$work/third.err" || fail "third start: the book the damaged settings name was looked for"
[ "$(grep -c "^message:" "$work/third.err")" -eq 1 ] || fail "third start: not one box"
grep -q "^message: $HOME/lumenReader は" "$work/third.err" || fail "third start: the one box is not the notice"
echo "damaged files: told once, copies kept, temporaries removed"
