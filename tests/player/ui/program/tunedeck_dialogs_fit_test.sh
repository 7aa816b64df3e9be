#!/usr/bin/env bash
# Every dialog and message box of TuneDeck fits the handheld's screen: the real program on an X
# screen of the device's size (the test command runs it on a private Xvfb at 640x480 and at
# 480x640) with a window manager, each dialog opened as a user opens it (the menus with a tap and
# the cursor keys, the dialogs' own buttons with the keyboard), and after each one every window
# the X server shows is listed with its place and size (window frames included) and must lie
# wholly on the screen. Each dialog is saved as TuneDeck-WxH-NAME.png in SHOT_DIR for a person to
# look at.
# Usage: tunedeck_dialogs_fit_test.sh TUNEDECK MAKE_MUSIC X_WINDOWS_SH SHOT_DIR.
# Exits 77 (skipped) when sox or lame is missing.
set -euo pipefail
program=${1:?} make_music=${2:?} x_windows=${3:?} shot_dir=${4:?}
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
require_tools sox lame
start_scratch
read -r width height < <(screen_size)
size="${width}x${height}"
failure_shot="$shot_dir/TuneDeck-$size-failure.png"
mkdir -p "$shot_dir"
export HOME="$work/home"
music="$HOME/Documents/Music_Files"
# The tune played at the end lasts three minutes, with the sample's tags (the sample music keeps a
# tune already there): the playing view stays on it through the last steps however slow the
# machine. The sample's own lasts six seconds, and at the next tune's start the view takes the
# picture away for a moment, under a tap aimed at it.
mkdir -p "$music/季節の歌"
sox -q -n -r 44100 -c 2 -b 16 "$work/long.wav" synth 180 pluck C4 pluck E4 pluck G4 gain -8
lame --quiet --nohist -b 64 --id3v2-only --id3v2-utf16 --tt "春の和音" --ta "桜木みどり" --tl "季節の歌" \
  --tg Pop --tn 1 "$work/long.wav" "$music/季節の歌/01_haru.mp3"
rm "$work/long.wav"
"$make_music" "$music" >/dev/null || exit $?
# The effect pictures are on, and every tune of the first folder shows a magenta picture, which
# tells from outside where the playing view lies on the screen.
mkdir -p "$HOME/.config" "$music/季節の歌/snq"
printf '[Library]\nEffectOn=true\n' >"$HOME/.config/TuneDeck.conf"
convert -size 160x120 xc:magenta "$music/季節の歌/snq/picture.png"
for tune in "$music/季節の歌"/*.mp3; do
  name=$(basename "$tune" .mp3)
  printf '#SNQTVXVGA\n#SNQINF:0\tpicture.png\n' >"$music/季節の歌/snq/$name.snq"
done

start_window_manager

PLATFORM_SCREEN_SIZE=$size QT_QPA_PLATFORM=xcb PLATFORM_AUDIO="wav:$work/sound.wav" \
  "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# seen NAME REGEX: once the window named REGEX is shown and has settled, every window of the
# program must fit; the screen is saved under NAME. Only the window is watched to settle: behind
# the playing view's dialogs the tune's clock and title never stand still.
seen() {
  local name=$1 regex=$2
  wait_for "$name ($regex)" "$program_pid" window_shown "$regex"
  look "$name" "$(window_named "$regex")"
}
# look NAME [WINDOW]: the screen saved under NAME once settled (once WINDOW has, when given), and
# every window of the program checked.
look() {
  settled_shot "$shot_dir/TuneDeck-$size-$1.png" ${2:+"$2"}
  windows_fit "$size $1" "$program_pid"
}
# close_with KEYS... REGEX: the keys go to the window named REGEX, which must then go.
close_with() {
  local regex=${*: -1} keys=("${@:1:$#-1}")
  xdotool key --delay 80 "${keys[@]}"
  wait_for "the window $regex to close" "$program_pid" window_gone "$regex"
}
keys() { xdotool key --delay 80 "$@"; }
# menu TITLE INDEX: the menu bar's title TITLE (File 0, View 1, Mode 2, Library 3, Playlist 4,
# Option 5), its entry INDEX (from 0; from the end when negative) of those that can be chosen,
# once no other window of the program is open.
menu() {
  wait_for "the main window alone" "$program_pid" alone "$program_pid"
  open_menu "$main" "$1" "$2"
}
main_found() { main=$(window_named '^Tune Deck - '); [ -n "$main" ]; }
# tap_comment_line: a tap on the middle of the comment line, aimed from where the effect picture
# shows once it stays put: the default skin puts both at fixed places of its layout (in the buffer
# of a 640 x 480 screen the picture's corner is at 302,20 and the comment line's middle at 158,154;
# of a 480 x 640 screen at 80,6 and 123,348), the picture 320 pixels wide, and the view may show
# that buffer scaled.
tap_comment_line() {
  local x y w h dx dy
  wait_colour_settled "the effect picture in place" magenta "$main"
  read -r x y w h <<<"$settled_box"
  if [ "$width" -gt "$height" ]; then dx=-144 dy=134; else dx=43 dy=342; fi
  tap "$main" "$settled_area" $((x + dx * w / 320)) $((y + dy * w / 320))
}
wait_for "the main window" "$program_pid" main_found

# The first start asks whether to build the library (a question box); yes.
seen library-question '^Tune Deck$'
close_with shift+Tab space '^Tune Deck$'
wait_for "the library view" "$program_pid" window_shown '^Tune Deck - Library$'

# Option > Preferences, each of its four pages; on the library page the folder chooser of the
# Other source (its Reference... button) and the question before the library is removed.
menu 5 0
seen preferences-list '^Preferences$'
keys ctrl+Tab
look preferences-playing
keys ctrl+Tab
look preferences-library
keys Tab Tab Tab Tab Tab Tab Tab space
seen preferences-folder '^Select Folder$'
close_with Escape '^Select Folder$'
keys Tab space
seen preferences-remove-question '^Tune Deck$'
close_with Escape '^Tune Deck$'
keys ctrl+Tab
look preferences-etc
close_with Escape '^Preferences$'

# Option > Random preferences: a number left empty (an error box) and the attention button (a
# warning box with its own caption).
menu 5 1
seen random-option '^Random option$'
keys Down Return
seen random-option-error '^Error$'
close_with Return '^Error$'
keys shift+Tab shift+Tab shift+Tab space
seen random-option-attention '^attention$'
close_with Return '^attention$'
close_with Escape '^Random option$'

# Option > Help in the list view: the list view's page.
menu 5 2
seen help-list '^Tune Deck help: the list view$'
close_with Escape '^Tune Deck help'

# Option > About.
menu 5 3
seen about '^Version$'
close_with Escape '^Version$'

# Library > Update library asks first.
menu 3 0
seen update-library-question '^Tune Deck$'
close_with Escape '^Tune Deck$'

# Library > Library limited, and its OK without a value (an error box).
menu 3 1
seen library-limited '^Library limited$'
keys Return
seen library-limited-error '^Error$'
close_with Return '^Error$'
close_with Escape '^Library limited$'

# Playlist > Create playlist (the last entry that can be chosen in the library view).
menu 4 -1
seen create-playlist '^Create playlist$'
close_with Escape '^Create playlist$'

# View > Filelist, into the first folder, the cursor onto its first tune (below the pictures'
# folder): File > Info... and, on its effect picture page, the picture chooser (Reference...);
# File > Web search.
menu 1 0
wait_for "the file list" "$program_pid" window_shown '^Tune Deck - Filelist$'
keys Return Down
menu 0 1
seen info '^File Information$'
keys ctrl+Tab
look info-play
keys ctrl+Tab
look info-picture
keys Tab space
seen info-picture-chooser '^Select Image$'
close_with Escape '^Select Image$'
close_with Escape '^File Information$'

# File > Web search for the tune, and a text too long to search for (an error box).
menu 0 2
seen web-search '^webSearch$'
keys Tab
xdotool type --delay 5 "$(printf 'x%.0s' $(seq 129))"
keys Return
seen web-search-error '^Error$'
close_with Return '^Error$'
close_with Escape '^webSearch$'

# The tune plays, in the playing view: its help page, and the comment dialog from a tap on the
# comment line.
keys Return
wait_for "the playing view" "$program_pid" window_shown '^(.* - )?Tune Deck$'
menu 5 2
seen help-playing '^Tune Deck help: the playing view$'
close_with Escape '^Tune Deck help'
tap_comment_line
seen comment '^comment$'
close_with Escape '^comment$'
all_fitted

# The first close returns to the list, the second ends the program, normally.
activate "$main"
xdotool key alt+F4
wait_for "the list view" "$program_pid" window_shown '^Tune Deck - '
activate "$main"
xdotool key alt+F4
exit_status "$program_pid" "the end after the second close"
program_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
