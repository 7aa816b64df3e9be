#!/usr/bin/env bash
# The real lumenReader process with long home folders (nested folders of 200-byte names, each
# under NAME_MAX), on an X server (run on a private Xvfb by the test command); message boxes are
# answered through PLATFORM_MESSAGE_ANSWER, which writes each text to standard error. A file of
# settings lies where the settings path cut to 1,023 bytes pointed: it must be neither read nor
# written, and nothing else outside the home folder may appear.
#   1,100 bytes: the settings file in the home folder is written whole at the end; a book there
#     (its path past the 255 bytes the settings hold) is refused with its warning.
#   4,080 bytes (the settings file's name fits, not the name of the fresh file a save writes
#     beside it) and 4,200 bytes (past PATH_MAX): the start says that no settings file is read or
#     written, and none is, nor the hidden-title list beside it: no second box at the end.
set -uo pipefail
program="$1"
source_dir="$2"
work="$(mktemp -d)"
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export PLATFORM_MESSAGE_ANSWER=yes
export PLATFORM_MOUNT_TABLE="$work/mounts"
export PLATFORM_SCREEN_SIZE=480x640
: > "$PLATFORM_MOUNT_TABLE"
fail() { echo "FAIL: $*"; head -c 2000 "$work"/*.err 2>/dev/null; exit 1; }

# A folder path of exactly $2 bytes below $1.
deep_folder() {
  local path="$1" total="$2" name
  while [ $((total - ${#path})) -gt 1 ]; do
    local left=$((total - ${#path} - 1))
    local size=$((left > 200 ? 200 : left))
    [ $((left - size)) -eq 1 ] && size=$((size - 1))
    name="$(head -c "$size" /dev/zero | tr '\0' 'd')"
    path="$path/$name"
  done
  printf '%s' "$path"
}

# Waits for a message box's text on the process's standard error.
wait_message() {
  for _ in $(seq 1 600); do
    grep -q "message: $1" "$2" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "message: $1" "$2"
}

for case in 1100 4080 4200; do
  base="$work/base$case"
  mkdir -p "$base"
  home="$(deep_folder "$base" "$case")"
  [ "${#home}" -eq "$case" ] || fail "$case: home folder of ${#home} bytes"
  mkdir -p "$home/Documents/Book_Files" || fail "$case: no home folder"
  cut="${home}/lumenReader"
  cut="${cut:0:1023}"
  head -c 11396 /dev/urandom > "$work/decoy"
  cp "$work/decoy" "$cut" || fail "$case: no decoy"
  ( cd "$base" && find . -path "./${home#"$base"/}" -prune -o -print | sort ) > "$work/outside.before"

  if [ "$case" -eq 1100 ]; then
    cp "$source_dir/samples/Book_Files/KOTOBA.TLK" "$home/Documents/Book_Files/" || fail "$case: no book"
    HOME="$home" "$program" "$home/Documents/Book_Files/KOTOBA.TLK" > "$work/$case.out" 2> "$work/$case.err" &
    pid=$!
    wait_message "ファイル名が長すぎます" "$work/$case.err" || fail "$case: the long book path was not refused"
  else
    HOME="$home" "$program" > "$work/$case.out" 2> "$work/$case.err" &
    pid=$!
    wait_message "ホームフォルダのパスが長すぎます。" "$work/$case.err" || fail "$case: no warning at the start"
  fi
  kill -0 "$pid" 2>/dev/null || fail "$case: the program ended"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$case: exit status $status"

  cmp -s "$cut" "$work/decoy" || fail "$case: the file outside the home folder changed"
  ( cd "$base" && find . -path "./${home#"$base"/}" -prune -o -print | sort ) > "$work/outside.after"
  cmp -s "$work/outside.before" "$work/outside.after" || fail "$case: files appeared outside the home folder"
  if [ "$case" -eq 1100 ]; then
    [ "$(stat -c %s "$home/lumenReader")" -eq 11396 ] || fail "$case: no settings file in the home folder"
    head -c 6 "$home/lumenReader" | grep -q "RUD2.2" || fail "$case: settings magic"
  else
    [ -z "$(cd "$home" && find . -type f)" ] || fail "$case: a file was written in the home folder"
    grep -q "message: 設定ファイルの書きこみに失敗しました。" "$work/$case.err" \
      && fail "$case: a write was tried and failed"
  fi
done
echo "PASS"
