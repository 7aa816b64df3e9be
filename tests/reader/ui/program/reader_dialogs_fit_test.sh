#!/usr/bin/env bash
# Every dialog and message box of lumenReader fits the handheld's screen: the real program on an
# X screen of the device's size (the test command runs it on a private Xvfb at 640x480 and at
# 480x640) with a window manager, each dialog opened as a user opens it (the menus with a tap and
# the cursor keys), and after each one every window the X server shows of the program is listed
# with its place and size (window frames included) and must lie wholly on the screen. Each dialog
# is saved as lumenReader-WxH-NAME.png in SHOT_DIR for a person to look at.
# Usage: reader_dialogs_fit_test.sh LUMENREADER SAMPLES_DIR X_WINDOWS_SH SHOT_DIR.
set -euo pipefail
program=${1:?} samples=${2:?} x_windows=${3:?} shot_dir=${4:?}
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
start_scratch
read -r width height < <(screen_size)
size="${width}x${height}"
failure_shot="$shot_dir/lumenReader-$size-failure.png"
mkdir -p "$shot_dir"
export HOME="$work/home"
# The list, in name order under its parent-folder row: a picture book, a plain-text book and a
# structured book.
books="$HOME/Documents/Book_Files"
mkdir -p "$books"
cp "$samples/EHAGAKI.TLF" "$samples/HOSHIZORA.TXT" "$samples/KAZEMACHI.TLF" "$books/"

start_window_manager

PLATFORM_SCREEN_SIZE=$size QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# seen NAME REGEX: once the window named REGEX is shown and the screen has settled, every window
# of the program must fit; the screen is saved under NAME.
seen() {
  wait_for "$1 ($2)" "$program_pid" window_shown "$2"
  settled_shot "$shot_dir/lumenReader-$size-$1.png"
  windows_fit "$size $1" "$program_pid"
}
# close_with KEYS... REGEX: the keys go to the window named REGEX, which must then go.
close_with() {
  local regex=${*: -1} keys=("${@:1:$#-1}")
  xdotool key --delay 80 "${keys[@]}"
  wait_for "the window $regex to close" "$program_pid" window_gone "$regex"
}
keys() { xdotool key --delay 80 "$@"; }
# menu TITLE INDEX [SUB]: the menu bar's title TITLE (from 0), its entry INDEX (from 0; from the
# end when negative) of those that can be chosen and its submenu's entry SUB, once no other window
# of the program is open.
menu() {
  wait_for "the main window alone" "$program_pid" alone "$program_pid"
  open_menu "$main" "$@"
}
main_found() { main=$(main_window "$program_pid"); [ -n "$main" ]; }
wait_for "the main window" "$program_pid" main_found
wait_for "the book list" "$program_pid" window_shown '^ルーメンリスト$'

# The list: その他 (memory and version), 編集 > 削除 > タイトル on the first book (a question).
menu 2 0
seen memory '^メモリー情報$'
close_with Escape '^メモリー情報$'
menu 2 1
seen version 'バージョン情報$'
close_with Escape 'バージョン情報$'
keys Down
menu 0 0 0
seen delete-question '^削除$'
close_with Escape '^削除$'

# The plain-text book: 移動 (search, with a word the book does not hold: a message box; percent
# jump), 設定 (font; 動作色設定: touch, keys, colours, other settings), then 閉じる.
keys Down Return
wait_for "the plain-text book" "$program_pid" window_shown '^星空'
menu 0 -1
seen search '^検索／起動$'
xdotool type --delay 20 zzzq
keys Return
seen search-not-found '^lumenReader$'
close_with Return '^lumenReader$'
menu 0 -3
seen percent '^％指定移動$'
close_with Escape '^％指定移動$'
menu 1 2
seen font '^文字設定$'
close_with Escape '^文字設定$'
menu 1 7 0
seen touch '^タッチ設定$'
close_with Escape '^タッチ設定$'
menu 1 7 1
seen keys '^キー設定$'
close_with Escape '^キー設定$'
menu 1 7 2
seen colours '^カラー設定$'
close_with Escape '^カラー設定$'
menu 1 7 3
seen others '^その他設定$'
close_with Escape '^その他設定$'
menu 0 0
wait_for "the book list" "$program_pid" window_shown '^ルーメンリスト$'

# The structured book: 移動 > 目次 (contents) and しおり (bookmarks).
keys Down Return
wait_for "the structured book" "$program_pid" window_shown '^風待ち'
menu 0 -2
seen contents '^目次$'
close_with Escape '^目次$'
menu 0 -6
seen bookmarks '^しおり$'
close_with Escape '^しおり$'
all_fitted

# The window's close ends the program, normally.
activate "$main"
xdotool key alt+F4
exit_status "$program_pid" "the end after the window's close"
program_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
