#!/usr/bin/env bash
# A walk of lumenReader through its real window, as a user meets it: the program under its own X
# display (the test command runs it on a private 640x480 Xvfb) with a window manager, every key of
# the README's key tables and every menu entry sent in each state where it applies, each row of the
# table GROUP.walk (beside this script) checked by the effect it must have on the X server's screen
# (a page turned forward or back to one seen before, a dialog shown or gone, the list cursor on a
# row) or in the settings the program saves. One program start serves the whole table.
# Each row's screen is saved as SHOT_DIR/GROUP-NNN.png, to be looked at.
# Usage: reader_walk_test.sh LUMENREADER SAMPLES_DIR X_WINDOWS_SH SHOT_DIR GROUP
set -euo pipefail
program=${1:?} samples=${2:?} x_windows=${3:?} shots=${4:?} group=${5:?}
here=$(cd "$(dirname "$0")" && pwd)
table="$here/$group.walk"
[ -f "$table" ] || { echo "no table $table" >&2; exit 2; }
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
# shellcheck source=walk-steps.sh
source "$here/walk-steps.sh"
require_tools xdotool openbox xprop xkbcomp
start_scratch
failure_shot="$shots/$group-failure.png"
mkdir -p "$shots"
rm -f "$shots/$group"-[0-9]*.png
read -r width height < <(screen_size)
export HOME="$work/home"
books="$HOME/Documents/Book_Files"
settings="$HOME/lumenReader"
mkdir -p "$books"

# The library of each table: the book a book table reads (started on it, as `lumenReader BOOK`
# does), or for the list, the samples and a folder of small books to page through.
book=""
case "$group" in
  plain*) cp "$samples/TABIBITO.TXT" "$books/" && book="$books/TABIBITO.TXT" ;;
  structured* | contents)
    cp "$samples/KAZEMACHI.TLF" "$samples/EHAGAKI.TLF" "$books/"
    book="$books/KAZEMACHI.TLF"
    ;;
  list)
    cp "$samples"/* "$books/"
    mkdir -p "$books/SHELF"
    for n in 1 2 3 4 5 6 7 8 9; do
      cp "$samples/KISSATEN.TXT" "$books/SHELF/BOOK$n.TXT"
    done
    # Dated so that the newest first (the list's first order) is the names' reverse order.
    day=1
    for name in EHAGAKI.TLF HOSHIZORA.TXT KAZEMACHI.TLF KISSATEN.TXT KOTOBA.TLK TABIBITO.TXT; do
      touch -d "2024-01-0$day 10:00" "$books/$name"
      day=$((day + 1))
    done
    touch -d "2023-01-01 10:00" "$books/SHELF"
    ;;
esac
# Two cards, mounted (as the mount table says), each with an empty book folder.
sd_books="$work/sd/Documents/Book_Files" cf_books="$work/cf/Documents/Book_Files"
mkdir -p "$sd_books" "$cf_books"
printf 'sd %s vfat rw 0 0\ncf %s vfat rw 0 0\n' "$work/sd" "$work/cf" >"$work/mounts"
export PLATFORM_SD_CARD="$work/sd" PLATFORM_CF_CARD="$work/cf" PLATFORM_MOUNT_TABLE="$work/mounts"

start_window_manager
# Select, which a desktop keyboard lacks, is given a key as a handheld's keyboard has one.
bind_keysym XF86Select || fail "no key could be given the keysym XF86Select"

start_program() {
  # The log of its input events tells a tap the program took from one lost on the way (menu).
  PLATFORM_SCREEN_SIZE="${width}x${height}" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.input.events=true" \
    "$program" ${book:+"$book"} >>"$work/program.log" 2>&1 &
  program_pid=$!
  wait_for "the main window" "$program_pid" main_found
  activate "$main"
}
main_found() { main=$(main_window "$program_pid"); [ -n "$main" ]; }

# The page: the main window's inside below its menu bar (32 pixels), where the book is drawn.
start_program
read -r px py pw ph < <(window_area "$main")
page="$px $((py + 32)) $pw $((ph - 32))"

# States of the program a row may start from.
book_caption() {
  case "$group" in
    plain* | list) echo '^旅人' ;;
    *) echo '^風待ちの港' ;;
  esac
}
in_state() {
  case "$1" in
    list) main_alone_as '^ルーメンリスト$' ;;
    book) main_alone_as "$(book_caption)" ;;
    picture) main_alone_as '^引き出しの絵葉書' ;;
    contents) window_shown '^目次$' ;;
    search) window_shown '^検索／起動$' ;;
    percent) window_shown '^％指定移動$' ;;
    box) window_shown '^lumenReader$' ;;
    fullscreen) fullscreen_shown ;;
    menu) menu_open ;;
    # Any other state is a dialog or message box shown, named so.
    *) window_shown "^$1\$" ;;
  esac
}
# enter_state STATE: after a failed row, the program is ended as a signal ends it (which closes
# whatever is open and saves) and started again; a book table's program opens its book again.
enter_state() {
  [ -z "$program_pid" ] || stop_process "$program_pid"
  start_program
  case "$1" in
    list) [ -z "$book" ] || { key Escape && await "the list" in_state list; } ;;
    book) await "the book" in_state book ;;
    contents) await "the book" in_state book && menu 0 -2 && await "the contents" in_state contents ;;
    search) await "the book" in_state book && menu 0 -1 && await "the search dialog" in_state search ;;
    *) return 1 ;;
  esac
}

result=0
# The table is read from a copy: the walk never sees a table changed while it runs.
cp "$table" "$work/table"
walk "$work/table" || result=1
# Whatever the walk ended on, the program ends on SIGTERM as on its window's close: status 0, and
# nothing reported by the sanitizers all along the walk.
if [ -z "$program_pid" ]; then
  : # the table ended the program, and checked how
elif ended "$program_pid"; then
  echo "FAIL: the program ended during the walk" >&2
  result=1
else
  kill -TERM "$program_pid"
  exit_status "$program_pid" "the end after SIGTERM"
  [ "$status" -eq 0 ] || { echo "FAIL: exit status $status after SIGTERM" >&2 && result=1; }
fi
program_pid=
if grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/program.log"; then
  echo "FAIL: the sanitizers reported:" >&2
  grep -A 30 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/program.log" | head -80 >&2
  result=1
fi
exit "$result"
