#!/usr/bin/env bash
# The real lumenReader process with long home folders (nested folders of 200-byte names, each
# under NAME_MAX), on an X server with a window manager and a private session bus (both given by
# the test command); message boxes are answered through PLATFORM_MESSAGE_ANSWER, which writes each
# text to standard error. A file of settings lies where the settings path cut to 1,023 bytes
# pointed: it must be neither read nor written, and nothing else outside the home folder may
# appear.
#   1,100 bytes: the settings file in the home folder is written whole at the end. A book there
#     (its path past the 255 bytes the settings hold) is refused with its warning at both checks:
#     named on the command line by its long path, the window refuses it by its length before the
#     engine sees it; handed over on the bus by its short handheld name on a card mounted in the
#     home folder, it passes the window and the engine refuses it, as the settings' field cannot
#     hold its path there. Neither opens it nor records it.
#   4,080 bytes (the settings file's name fits, not the name of the fresh file a save writes
#     beside it) and 4,200 bytes (past PATH_MAX): the start says that no settings file is read or
#     written, and none is, nor the hidden-title list beside it: no second box at the end.
set -uo pipefail
. "$(dirname "$0")/../../../support/xserver/program-steps.sh"
program="$1"
source_dir="$2"
work="$(mktemp -d)"
trap '[ -z "${pid:-}" ] || stop_process "$pid"; rm -rf "$work"' EXIT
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

# Runs COMMAND... in the folder $2 below $1, reached one name at a time: a path past PATH_MAX
# cannot be named whole to the system.
in_deep_folder() {
  local base="$1" folder="$2" name
  shift 2
  (
    cd "$base" || exit 1
    local IFS=/
    for name in ${folder#"$base"/}; do
      cd "$name" || exit 1
    done
    unset IFS
    "$@"
  )
}

# The files in the home folder $2 below $1, found by walking the tree from $1: `cd "$home"` fails
# past PATH_MAX, and a search from there would find nothing whatever was written.
home_files() {
  local file
  find "$1" -type f | while IFS= read -r file; do
    [[ "$file" == "$2"/* ]] && printf '%s\n' "$file"
  done
}

# Whether the process's standard error $2 holds a message box's text $1 at least ${3:-1} times.
has_message() { [ "$(grep -c "message: $1" "$2")" -ge "${3:-1}" ]; }

# The book on the card handed over on the bus by its handheld name, until the second refusal
# comes: sent again at every look, as the program may not listen yet.
card_book_refused() {
  has_message "ファイル名が長すぎます" "$work/1100.err" 2 && return 0
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    string:QPE/Application/lumenReader 'string:setDocument(QString)' array:string:/mnt/card/KOTOBA.TLK
  return 1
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
    mkdir -p "$home/card" && cp "$source_dir/samples/Book_Files/KOTOBA.TLK" "$home/card/" \
      || fail "$case: no card"
    echo "/dev/mmcblk0p1 $home/card vfat rw 0 0" > "$PLATFORM_MOUNT_TABLE"
    HOME="$home" PLATFORM_SD_CARD="$home/card" "$program" "$home/Documents/Book_Files/KOTOBA.TLK" \
      > "$work/$case.out" 2> "$work/$case.err" &
    pid=$!
    wait_for "$case: the refusal of the long book path named on the command line" "$pid" \
      has_message "ファイル名が長すぎます" "$work/$case.err"
    wait_for "$case: the refusal of the book on the card handed over by its short name" "$pid" card_book_refused
    : > "$PLATFORM_MOUNT_TABLE"
  else
    # The check below sees a file written in the home folder: one put there must show.
    in_deep_folder "$base" "$home" touch planted || fail "$case: no file planted in the home folder"
    [ -n "$(home_files "$base" "$home")" ] || fail "$case: the check misses a file in the home folder"
    in_deep_folder "$base" "$home" rm planted || fail "$case: the planted file stayed"
    [ -z "$(home_files "$base" "$home")" ] || fail "$case: the check sees a file where none is"
    HOME="$home" "$program" > "$work/$case.out" 2> "$work/$case.err" &
    pid=$!
    wait_for "$case: the warning at the start" "$pid" \
      has_message "ホームフォルダのパスが長すぎます。" "$work/$case.err"
  fi
  kill -0 "$pid" 2>/dev/null || fail "$case: the program ended"
  kill -TERM "$pid"
  exit_status "$pid" "$case: the end after SIGTERM"
  pid=
  [ "$status" -eq 0 ] || fail "$case: exit status $status"

  cmp -s "$cut" "$work/decoy" || fail "$case: the file outside the home folder changed"
  ( cd "$base" && find . -path "./${home#"$base"/}" -prune -o -print | sort ) > "$work/outside.after"
  cmp -s "$work/outside.before" "$work/outside.after" || fail "$case: files appeared outside the home folder"
  if [ "$case" -eq 1100 ]; then
    [ "$(stat -c %s "$home/lumenReader")" -eq 11396 ] || fail "$case: no settings file in the home folder"
    head -c 6 "$home/lumenReader" | grep -q "RUD2.2" || fail "$case: settings magic"
    grep -q "KOTOBA" "$home/lumenReader" && fail "$case: the refused book was recorded"
  else
    [ -z "$(home_files "$base" "$home")" ] || fail "$case: a file was written in the home folder"
    grep -q "message: 設定ファイルの書きこみに失敗しました。" "$work/$case.err" \
      && fail "$case: a write was tried and failed"
  fi
done
echo "PASS"
