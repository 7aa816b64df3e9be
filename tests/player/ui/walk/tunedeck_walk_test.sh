#!/usr/bin/env bash
# TuneDeck walked as a user walks it: the real program on a private X display with a window
# manager and a private session bus, driven from outside (xdotool keys and taps, the menus opened
# with a tap and the cursor keys), through one table of rows. Each row names the state it starts
# from (the list, a tune playing or paused in the playing view, the display off, full screen),
# the step (a key, a held key, a menu entry, a tap) and the effect the user must see, checked on
# what the program shows or writes: the X server's windows and screen, the captions, its WAV
# output (where in the tune it plays and how loud: tune_sound.py), the messages it sends on the
# bus, the files it saves. A row that fails is reported, its screen kept, and the walk goes on
# from the next row's state; the program is started once and again only after a row ended it.
# Every row's screen is saved as SHOT_DIR/walk-TABLE/NN-ROW.png, to be looked at.
# Usage: tunedeck_walk_test.sh TABLE TUNEDECK X_WINDOWS_SH SHOT_DIR, TABLE `keys` (every key of
# the list, the playing view, the display off and full screen) or `menus` (every menu entry).
# The X server's repeat of a held key is paced by its arguments (-ardelay and -arinterval) and
# switched on only while a row holds a key (see hold): a key repeated while a loaded machine keeps
# xdotool from releasing it would be a second key (a second alt+F4 would close the program where
# the playing view was left). WALK_ROWS, an extended regular expression, walks only the rows whose
# names it matches.
# Exits 77 (skipped) when sox, lame, python3 or dbus-monitor is missing.
set -uo pipefail
table=${1:?} program=${2:?} x_windows=${3:?} shot_dir=${4:?}
# shellcheck source=../../../support/xserver/x_windows.sh
source "$x_windows"
require_tools sox lame python3 dbus-monitor dbus-send convert
here=$(cd "$(dirname "$0")" && pwd)
start_scratch
shots="$shot_dir/walk-$table"
rm -rf "$shots"
mkdir -p "$shots"
failure_shot="$shots/failure.png"
read -r width height < <(screen_size)

# ---- the home: three tunes of one rising tone (five minutes each, long enough that a held key's
# seek never reaches the end), each with a magenta effect picture, which tells from outside
# where the playing view is and where it lies.
export HOME="$work/home"
folder="$HOME/Documents/Music_Files/walk"
mkdir -p "$folder/snq" "$HOME/.config"
tune_length=300 pitch0=200 slope=6 rate=24000
sox -q -n -r $rate -c 2 -b 16 "$work/tone.wav" synth $tune_length sine 200:2000 gain -6
lame --quiet --nohist -b 64 "$work/tone.wav" "$folder/a.mp3"
rm "$work/tone.wav"
cp "$folder/a.mp3" "$folder/b.mp3"
cp "$folder/a.mp3" "$folder/c.mp3"
convert -size 160x120 xc:magenta "$folder/snq/picture.png"
for name in a b c; do printf '#SNQTVXVGA\n#SNQINF:0\tpicture.png\n' >"$folder/snq/$name.snq"; done
printf '[Library]\nEffectOn=true\n' >"$HOME/.config/TuneDeck.conf"
config="$HOME/.config/TuneDeck.conf"
sound="$work/sound"
mkdir -p "$sound"

# ---- what the program sends on the bus (its own messages to the system), in order.
dbus-monitor --session "type='signal',interface='org.lumensuite.MessageChannel'" >"$work/bus.log" 2>&1 &
monitor=$!
monitor_up() { [ -s "$work/bus.log" ]; }
wait_for "the bus monitor" "$monitor" monitor_up

starts=0
start_program() {
  starts=$((starts + 1))
  # The mouse presses and releases the program reads are logged, with the time, for a row that
  # fails to show beside the taps the walk sent (menu_trace).
  QT_LOGGING_RULES="lumen.player.debug=true;qt.qpa.input.events=true" \
    QT_MESSAGE_PATTERN="%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}" \
    PLATFORM_SCREEN_SIZE="${width}x${height}" QT_QPA_PLATFORM=xcb \
    PLATFORM_AUDIO="wav:$sound/sound.wav" "$program" >"$work/program-$starts.log" 2>&1 &
  program_pid=$!
  ln -sf "program-$starts.log" "$work/program.log"
  wait_for "the main window" "$program_pid" main_found
}
main_found() { main=$(main_window "$program_pid"); [ -n "$main" ]; }
caption() { xdotool getwindowname "$main" 2>/dev/null; }
caption_is() { [ "$(caption)" = "$1" ]; }
send() {
  dbus-send --session --type=signal /lumen/MessageChannel org.lumensuite.MessageChannel.messageText \
    "string:$1" "string:$2" "array:string:$3"
}
hand_over() { send QPE/Application/tunedeck 'setDocument(QString)' "$1"; }
remote() { send QPE/Application/tunedeck 'remoteControl(int,int,int)' "$1"; }
keys() { xdotool key --delay 80 "$@"; }

# ---- looks
# The last "may the machine sleep on a closed cover" the program sent: 0 while a tune plays, 1
# once it stopped or paused.
suspend_flag() {
  awk '/setEnableSuspendCoverClose/ { want = 1; next } want && /^ *[0-9a-f][0-9a-f] / { flag = $NF; want = 0 }
       END { print flag + 0 }' "$work/bus.log"
}
# The WAV file the player writes now (the one with a temporary name: the device is open), or none.
current_wav() {
  local part
  for part in "$sound"/*.wav.part; do
    [ -e "$part" ] && { echo "$part"; return 0; }
  done
  return 1
}
# sound_now: WRITTEN PLACE LEVEL of the open WAV file (tune_sound.py), into written, place, level.
sound_now() {
  local wav
  written=0 place=-1 level=0
  wav=$(current_wav) || return 1
  read -r written place level < <(python3 "$here/tune_sound.py" now "$wav" $rate $pitch0 $slope)
}
# A place in the tune this far ahead of the written time ("offset"), for a seek.
offset() { python3 -c "print('%.2f' % ($place - $written))"; }
sounding_beyond() { sound_now && python3 -c "import sys; sys.exit(0 if $written >= $1 else 1)"; }
# plays_on: a second more is written after this look.
plays_on() {
  sound_now || return 1
  local target
  target=$(python3 -c "print($written + 1)")
  wait_for "a second more sound" "$program_pid" sounding_beyond "$target"
}
playing_view() { [ "$(colour_box magenta)" = "$picture_box" ]; }
# The program's windows other than its main window and the window manager's.
others() {
  local x y w h pid client kind name
  while read -r _ x y w h pid client kind name; do
    [ "$pid" = "$program_pid" ] && [ "$client" != "$main" ] && echo "$client $kind $w $h $name"
  done < <(shown_windows)
}
alone_now() { [ -z "$(others)" ]; }
# The display-off cover (or the full-screen view): a window of the program over the whole screen
# that bears no caption of its own (a dialog as large as the screen bears its own).
cover_window() {
  others | awk -v sw="$width" -v sh="$height" '$3 == sw && $4 == sh && $5 == "TuneDeck" { print $1; exit }'
}
cover_shown() { [ -n "$(cover_window)" ] && [ "$(colour_box black)" = "0 0 $width $height" ]; }
cover_gone() { [ -z "$(cover_window)" ]; }
fullscreen_shown() {
  local window
  window=$(cover_window)
  [ -n "$window" ] && xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && colour_shown magenta
}
# digest X Y W H: the pixels of that part of the screen, as a hash.
digest() {
  shot "$work/digest.png" && convert "$work/digest.png" -crop "${3}x${4}+${1}+${2}" +repage -format '%#' info:
}
# The cursor's row in the list: where the selection colour shows (its top line).
cursor_y() { local x y w h; read -r x y w h < <(colour_box '#308dc7') && echo "$y"; }
program_ended() { ended "$program_pid"; }

# ---- the states a row starts from, reached from wherever the last row left the program, by
# ways other than the keys walked (the hand-over, the remote control, the system's messages, the
# window manager's close), so that a fault a row finds does not hide the rows after it.
# clear_extras: no dialog, menu, cover or full-screen view left open.
clear_extras() {
  local window
  for _ in 1 2 3 4 5 6; do
    alone_now && return 0
    if [ -n "$(cover_window)" ] && ! fullscreen_shown; then
      send QPE/System 'blankChanged(int)' 0
      wait_for "the display back on" "$program_pid" cover_gone
      # What lay under the cover is drawn again before anything looks at it: the view a row left
      # is told by its picture, which the playing view shows again a moment after the display
      # comes back (the list by its cursor row).
      wait_for "the view under the cover drawn again" "$program_pid" view_drawn
      continue
    fi
    window=$(others | head -1 | cut -d' ' -f1)
    activate "$window"
    keys Escape
    wait_for "the window $window to close" "$program_pid" window_closed "$window"
  done
  alone_now
}
window_closed() { ! others | grep -q "^$1 "; }
view_drawn() { colour_shown magenta || colour_shown '#308dc7'; }
# back_to_list: the list, nothing playing: the window manager's close leaves the playing view
# (and stops), the remote's stop button stops a tune playing under the list.
back_to_list() {
  if colour_shown magenta || caption_is "Tune Deck"; then
    activate "$main"
    keys alt+F4
    wait_for "the list after the close" "$program_pid" list_shown
  fi
  caption_is "Tune Deck - Filelist" || remote 1,1,0
  wait_for "the list, nothing playing" "$program_pid" list_stopped
}
list_shown() { ! colour_shown magenta && ! caption_is "Tune Deck"; }
list_stopped() { ! colour_shown magenta && [[ "$(caption)" == "Tune Deck - "* ]]; }
# reach STATE: list | listplay | playing[:TUNE] | paused | off | full | lib | limited | plist |
# plist2.
reach() {
  local state=$1 tune
  clear_extras || fail "windows of the program left open: $(others)"
  case $state in
    list)
      if ! caption_is "Tune Deck - Filelist" || [ "$(cursor_y)" != "$a_row" ] || [ "$(combo_digest)" != "$combo_plain" ]; then
        back_to_list
        hand_over "$folder/a.mp3"
        wait_for "a.mp3 handed over, playing in the playing view" "$program_pid" playing_tune a
        back_to_list
        wait_for "the cursor on a.mp3" "$program_pid" cursor_at "$a_row"
        [ "$(combo_digest)" = "$combo_plain" ] || keys Tab
      fi
      wait_for "the list, nothing playing" "$program_pid" caption_is "Tune Deck - Filelist"
      ;;
    playing*)
      tune=${state#playing}
      tune=${tune#:}
      tune=${tune:-a}
      # A tune near its end is handed over again: its end would move the player on.
      if ! { playing_tune "$tune" && sound_now && python3 -c "import sys; sys.exit($place > 200)"; }; then
        back_to_list
        hand_over "$folder/$tune.mp3"
        wait_for "$tune.mp3 playing in the playing view" "$program_pid" playing_tune "$tune"
      fi
      plays_on
      ;;
    paused)
      reach playing
      remote 0,1,0
      wait_for "the pause" "$program_pid" paused_now
      ;;
    lib)
      if ! caption_is "Tune Deck - Library"; then
        reach list
        menu 1 1
        wait_for "the library view" "$program_pid" caption_is "Tune Deck - Library"
      fi
      ;;
    limited)
      if ! caption_is "Tune Deck - Library - [in limited]"; then
        reach lib
        limit_library a
        wait_for "the library limited" "$program_pid" caption_is "Tune Deck - Library - [in limited]"
      fi
      ;;
    plist*)
      if ! caption_is "Tune Deck - Playlist"; then
        reach list
        menu 1 2
        wait_for "the playlist view" "$program_pid" caption_is "Tune Deck - Playlist"
      fi
      if [ "$state" = plist2 ] && ! cursor_at "$a_row"; then # the cursor on the second row
        wait_for "the cursor on the first row" "$program_pid" cursor_at "$snq_row"
        press Down
        wait_for "the cursor on the second row" "$program_pid" cursor_at "$a_row"
      fi
      ;;
    listplay)
      reach playing
      open_menu "$main" 1 0 # View > Change View
      wait_for "the list with a.mp3 playing" "$program_pid" list_playing
      ;;
    off)
      reach playing
      send QPE/System 'blankChanged(int)' 1
      wait_for "the display off" "$program_pid" cover_shown
      ;;
    full)
      reach playing
      tap_picture
      wait_for "the full-screen view" "$program_pid" fullscreen_shown
      ;;
  esac
}
playing_tune() { caption_is "$1.mp3 - Tune Deck" && playing_view && [ "$(suspend_flag)" = 0 ]; }
paused_now() { [[ "$(caption)" == *".mp3 - Tune Deck" ]] && [ "$(suspend_flag)" = 1 ]; }
list_playing() { ! colour_shown magenta && caption_is "a.mp3 - Tune Deck" && [ "$(suspend_flag)" = 0 ]; }
cursor_at() { [ "$(cursor_y)" = "$1" ]; }
cursor_above() { local y; y=$(cursor_y) && [ -n "$y" ] && [ "$y" -lt "$1" ]; }
combo_digest() { digest "${combo_area[@]}"; }
tap_picture() {
  local x y w h
  wait_colour_settled "the effect picture in place" magenta "$main"
  read -r x y w h <<<"$settled_box"
  tap "$main" "$settled_area" $((x + w / 2)) $((y + h / 2))
}

# ---- the checks a row names (each a look, polled until it holds or the deadline passes).
stopped_in_list() { list_stopped && [ "$(suspend_flag)" = 1 ] && ! current_wav >/dev/null; }
tune_in_view() { playing_tune "$1"; }
quieter() { sound_now && python3 -c "import sys; sys.exit(0 if $level < 0.97 * $level_before else 1)"; }
louder() { sound_now && python3 -c "import sys; sys.exit(0 if $level > 1.03 * $level_before else 1)"; }
# seeked DIRECTION: the same tune, on the same opening of the device, plays on from at least four
# seconds further in DIRECTION (1 ahead, -1 back) than it would have reached without the seek.
seeked() {
  [ "$(current_wav)" = "$wav_before" ] && caption_is "$tune_before" || return 1
  sound_now || return 1
  python3 -c "import sys; sys.exit(0 if $1 * (($place - $written) - $offset_before) >= 4 else 1)"
}
# ---- steps that need more than keys
hold() { # hold KEY: down until the X server has repeated it for a while, then up
  sound_now
  wav_before=$(current_wav) tune_before=$(caption) offset_before=$(offset)
  activate "$main"
  key_repeat on
  xdotool keydown "$1"
  # The user's hold: long enough for the server's repeat (after its delay) to send several
  # presses; what follows is checked on the result, not on this time.
  sleep 1.2
  xdotool keyup "$1"
  key_repeat off
}
before_level() { sound_now; level_before=$level; }
key_with_level() { before_level; activate_for_keys; keys "$@"; }
activate_for_keys() {
  local cover
  cover=$(cover_window)
  activate "${cover:-$main}"
}
press() { activate_for_keys; keys "$@"; }
tap_cover() {
  local window
  window=$(cover_window)
  tap "$window" "$(window_area "$window")" $((width / 2)) $((height / 2))
}
menu_then_escapes() { # a menu opened and closed with Escape, then one Escape
  activate "$main"
  wait_for "a tap on the View title" "$program_pid" tap_menu_title "$main" 1
  wait_for "the View menu" "$program_pid" menu_open
  keys Escape
  wait_for "the menu to close" "$program_pid" menu_closed
  keys Escape
}
menu_closed() { ! menu_open; }
close_cover_then_delete() {
  local window
  window=$(cover_window)
  activate "$window"
  keys alt+F4
  wait_for "the cover to go after its close" "$program_pid" cover_gone || return
  activate "$main"
  keys Delete
}
# The steps that end the program wait for its end, so that the check looks at what it left.
escape_to_end() {
  activate "$main"
  keys Escape
  wait_for "the program's end" $$ program_ended
}
ended_saving() {
  program_ended || return 1
  grep -q "^CurrentDir=$folder\$" "$config"
}

# ---- the table. Each row: NAME | STATE | STEP | CHECK | what the user must see.
keys_rows=(
  "list-down       |list    |press Down             |cursor_at \$b_row                    |Down moves the cursor one row down"
  "list-up         |list    |press Up               |cursor_at \$snq_row                  |Up moves the cursor one row up"
  "list-return     |list    |press Return           |tune_in_view a                       |Return on a tune plays it in the playing view"
  "list-space      |list    |press space            |tune_in_view a                       |Space on a tune plays it"
  "list-right      |list    |press Right            |tune_in_view a                       |Right on a tune plays it"
  "list-left       |list    |press Left             |list_is_top                          |Left goes up a folder"
  "list-backspace  |list    |press BackSpace        |list_is_top                          |Backspace goes up a folder"
  "list-tab        |list    |press Tab              |combo_focused                        |Tab moves the focus to the folder box"
  "list-delete     |list    |press Delete           |cover_shown                          |Delete turns the display off"
  "listplay-escape |listplay|press Escape           |stopped_in_list                      |Escape in the list stops the tune that plays"
  "play-return     |playing |press Return           |paused_now                           |Return in the playing view pauses"
  "play-space      |playing |press space            |paused_now                           |Space in the playing view pauses"
  "paused-return   |paused  |press Return           |tune_in_view a                       |Return plays on after a pause"
  "paused-space    |paused  |press space            |tune_in_view a                       |Space plays on after a pause"
  "play-down       |playing |key_with_level Down    |quieter                              |Down turns the volume down"
  "play-up         |playing |key_with_level Up      |louder                               |Up turns the volume up again"
  "play-right      |playing |press Right            |tune_in_view b                       |Right skips to the next tune"
  "play-left       |playing:b|left_after_a_while    |restarted b                         |Left, past a tune's first seconds, plays it again from its start"
  "play-hold-right |playing |hold Right             |seeked 1                             |Right held seeks ahead, and play goes on"
  "play-hold-left  |playing:c|seek_then_hold_left   |seeked -1                            |Left held seeks back, and play goes on"
  "play-escape     |playing |press Escape           |stopped_in_list                      |Escape goes back to the list and stops the tune"
  "play-menu-escape|playing |menu_then_escapes      |stopped_in_list                      |after a menu closed with Escape, one Escape goes back to the list"
  "play-delete     |playing |press Delete           |cover_and_sound                      |Delete turns the display off, and the tune plays on"
  "off-return      |off     |press Return           |cover_and_paused                     |Return under the cover pauses"
  "off-right       |off     |press Right            |cover_and_tune b                     |Right under the cover skips to the next tune"
  "off-down        |off     |key_with_level Down    |cover_and_quieter                    |Down under the cover turns the volume down"
  "off-tap         |off     |tap_cover              |display_back                         |a tap on the cover brings the display back"
  "off-escape      |off     |press Escape           |display_back                         |Escape, which has no use under the cover, brings the display back"
  "off-space       |off     |press space            |display_back                         |Space, which has no use under the cover, brings the display back"
  "off-delete      |off     |press Delete           |display_back                         |Delete under the cover brings the display back"
  "off-close       |off     |close_cover_then_delete|cover_shown                          |Alt+F4 on the cover brings the display back, and Delete turns it off again"
  "full-return     |full    |press Return           |full_and_paused                      |Return in full screen pauses"
  "full-down       |full    |key_with_level Down    |full_and_quieter                     |Down in full screen turns the volume down"
  "full-right      |full    |press Right            |tune_b_full_or_view                  |Right in full screen skips to the next tune"
  "full-escape     |full    |press Escape           |tune_in_view a                       |Escape leaves full screen"
  "full-tap        |full    |tap_fullscreen         |tune_in_view a                       |a tap leaves full screen"
  "handover-gone   |list    |hand_over \$folder/gone.mp3|gone_logged                       |a tune handed over that does not exist is named in the log, and the list stays"
  "list-escape     |list    |escape_to_end          |ended_saving                         |Escape in the list with nothing playing ends the program, which saves"
)

# The menus: File 0, View 1, Mode 2, Library 3, Playlist 4, Option 5; an entry counted among
# those that can be chosen in the state of the row (open_menu).
menus_rows=(
  "file-play       |list    |menu 0 0               |tune_in_view a                       |File > Play plays the tune under the cursor"
  "file-info       |list    |menu 0 1               |window_shown '^File Information\$'   |File > Info... shows the tune's information"
  "file-websearch  |list    |menu 0 2               |window_shown '^webSearch\$'          |File > Web search asks what to search for"
  "view-library    |list    |menu 1 1               |caption_is 'Tune Deck - Library'     |View > Library shows the library"
  "view-playlist   |list    |menu 1 2               |caption_is 'Tune Deck - Playlist'    |View > Playlist shows the playlist"
  "view-filelist   |lib     |menu 1 0               |caption_is 'Tune Deck - Filelist'    |View > Filelist shows the folders again"
  "view-change     |list    |menu 1 3               |caption_is 'Tune Deck'               |View > Change View shows the playing view"
  "view-change-back|playing |menu 1 0               |list_playing                         |View > Change View in the playing view shows the list, the tune playing on"
  "view-displayoff |playing |menu 1 1               |cover_and_sound                      |View > Display OFF turns the display off, the tune playing on"
  "view-columns    |list    |columns_twice          |list_is_walk                         |View > Column buttons hides the column titles, and chosen again shows them"
  "mode-random     |playing |mode_menu 1            |order_changed                        |Mode > Random changes the play order the view shows"
  "mode-random2    |playing |mode_menu 2            |order_changed                        |Mode > Random2 changes the play order"
  "mode-one        |playing |mode_menu 3            |order_changed                        |Mode > one changes the play order"
  "mode-repeat     |playing |mode_menu 4            |order_changed                        |Mode > repeat changes the play order"
  "mode-normal     |playing |mode_menu 0            |order_changed                        |Mode > Normal changes the play order"
  "lib-update      |lib     |update_library         |library_holds 3                      |Library > Update library asks, and Yes builds the library of the three tunes"
  "lib-limited     |lib     |limit_library a        |caption_is 'Tune Deck - Library - [in limited]'|Library > Library limited limits the library to what the condition keeps"
  "lib-cancel      |limited |menu 3 2               |caption_is 'Tune Deck - Library'     |Library > Cancel limited shows the whole library again"
  "pl-add          |list    |menu 4 0               |cursor_at \$b_row                    |Playlist > Add to playlist adds the tune and moves the cursor on"
  "pl-add-all      |list    |menu 4 1               |cursor_at \$b_row                    |Playlist > Add all to playlist adds the folder's tunes and moves the cursor on"
  "pl-down         |plist   |menu 4 2               |cursor_at \$a_row                    |Playlist > Down moves the tune under the cursor down"
  "pl-up           |plist2  |menu 4 1               |cursor_at \$snq_row                  |Playlist > Up moves it up again"
  "pl-remove       |plist   |remove_from_playlist   |playlist_rows_fewer                  |Playlist > Remove from playlist takes the tune out"
  "pl-create       |list    |create_playlist        |playlists_are 2                      |Playlist > Create playlist makes a new playlist and shows it"
  "pl-rename       |plist   |rename_playlist walked |playlist_named walked                |Playlist > Rename playlist renames the playlist shown"
  "pl-remove-list  |plist   |remove_playlist        |playlists_are 1                      |Playlist > Remove playlist removes the playlist shown"
  "opt-preferences |list    |menu 5 0               |window_shown '^Preferences\$'        |Option > Preferences... shows the preferences"
  "opt-random      |list    |menu 5 1               |window_shown '^Random option\$'      |Option > Random preferences... shows the random play options"
  "opt-help-list   |list    |menu 5 2               |window_shown '^Tune Deck help: the list view\$'|Option > Help in the list shows the list view's help"
  "opt-help-play   |playing |menu 5 2               |window_shown '^Tune Deck help: the playing view\$'|Option > Help in the playing view shows the playing view's help"
  "opt-about       |list    |menu 5 3               |window_shown '^Version\$'            |Option > About shows the version"
  "close           |list    |close_list             |ended_saving_playlist                |the window manager's close in the list ends the program, which saves the playlist"
)
# menu TITLE INDEX: open_menu, with the tap on the title sent again (three times at most) when
# no menu opens, or when the menu closed before its keys went (open_menu sends none after it has
# gone): a tap that comes while the window is still busy with its last change is lost.
# On a loaded machine the menu may also open only after the wait; a second tap would then close
# it, and the keys meant for it would reach the list (its Return plays a tune). So before the
# title is tapped again, a late menu is given time to come, and closed. A menu that took more than
# one tap is named on the walk's output, with what each tap before met.
menu() {
  local attempt said=""
  for attempt in 1 2 3; do
    activate "$main"
    if (wait_deadline=10 && open_menu "$main" "$1" "$2") 2>"$work/menu.err"; then
      cat "$work/menu.err" >&2
      [ "$attempt" -eq 1 ] || echo "note  menu title $1 opened and took its keys at tap $attempt; before:$said"
      return 0
    fi
    cat "$work/menu.err" >&2
    said+=$(grep -v ' tap on menu title \| open, keys ' "$work/menu.err" | sed 's/^ */ /' | tr '\n' ';' || true)
    if late_menu; then
      keys Escape
      wait_for "the late menu to close" "$program_pid" menu_closed
    fi
  done
  fail "menu title $1: no menu opened and took its keys after $attempt taps"
}
# late_menu: whether a menu of the program opens within 10 s (no failure when none does).
late_menu() {
  local started=$SECONDS
  until menu_open; do
    [ $((SECONDS - started)) -lt 10 ] || return 1
    sleep 0.1
  done
}
columns_twice() {
  menu 1 5
  wait_for "the column titles hidden" "$program_pid" list_changed
  menu 1 5
}
list_changed() { [ "$(list_digest)" != "$walk_list" ]; }
list_is_walk() { [ "$(list_digest)" = "$walk_list" ]; }
order_digest() { digest 108 444 60 24; }
mode_menu() {
  order_before=$(order_digest)
  menu 2 "$1"
}
order_changed() { playing_view && [ "$(order_digest)" != "$order_before" ]; }
# yes: the box's Yes button, left of its No, which the box marks as its default.
yes() {
  wait_for "the question" "$program_pid" window_shown '^Tune Deck$'
  activate "$(window_named '^Tune Deck$')"
  keys shift+Tab space
}
update_library() {
  menu 3 0
  yes
}
library_holds() { [ "$(grep -c "^$folder/" "$HOME/Applications/TuneDeck/.library" 2>/dev/null)" = "$1" ]; }
limit_library() { # the first condition (title contains) with the value, then OK
  menu 3 1
  wait_for "the limit dialog" "$program_pid" window_shown '^Library limited$'
  activate "$(window_named '^Library limited$')"
  keys Tab
  xdotool type "$1"
  keys Return
}
playlist_dir="$HOME/Applications/TuneDeck/.playlist"
playlists_are() { [ "$(find "$playlist_dir" -name '*.m3u' | wc -l)" = "$1" ]; }
playlist_named() { [ -e "$playlist_dir/$1.m3u" ] && caption_is "Tune Deck - Playlist"; }
create_playlist() {
  menu 4 2
  wait_for "the name dialog" "$program_pid" window_shown '^Create playlist$'
  activate "$(window_named '^Create playlist$')"
  keys Return
}
rename_playlist() { # in an empty playlist: Create and Rename are the first entries that can be chosen
  menu 4 1
  wait_for "the name dialog" "$program_pid" window_shown '^Rename playlist$'
  activate "$(window_named '^Rename playlist$')"
  keys ctrl+a
  xdotool type "$1"
  keys Return
}
remove_playlist() {
  menu 4 -1
  yes
}
remove_from_playlist() {
  rows_before=$(list_digest)
  menu 4 0
}
playlist_rows_fewer() { [ "$(list_digest)" != "$rows_before" ] && caption_is "Tune Deck - Playlist"; }
close_list() {
  activate "$main"
  keys alt+F4
  wait_for "the program's end" $$ program_ended
}
ended_saving_playlist() {
  program_ended || return 1
  [ "$(cat "$playlist_dir"/*.m3u | grep -c '\.mp3')" = 3 ]
}
cover_and_sound() { cover_shown && [ "$(suspend_flag)" = 0 ] && plays_on; }
cover_and_paused() { cover_shown && paused_now; }
cover_and_tune() { cover_shown && caption_is "$1.mp3 - Tune Deck" && [ "$(suspend_flag)" = 0 ]; }
cover_and_quieter() { cover_shown && quieter; }
display_back() { cover_gone && alone_now && caption_is "a.mp3 - Tune Deck" && playing_view; }
full_and_paused() { fullscreen_shown && paused_now; }
full_and_quieter() { fullscreen_shown && quieter; }
tune_b_full_or_view() { caption_is "b.mp3 - Tune Deck" && [ "$(suspend_flag)" = 0 ]; }
tap_fullscreen() {
  local window
  window=$(cover_window)
  tap "$window" "$(window_area "$window")" $((width / 2)) 5
}
gone_logged() { grep -q "gone.mp3 does not exist" "$work/program.log" && caption_is "Tune Deck - Filelist"; }
list_is_top() { [ "$(list_digest)" = "$top_list" ]; }
combo_focused() { [ "$(combo_digest)" != "$combo_plain" ]; }
list_digest() { digest "${list_area[@]}"; }
# The remote's forward button held carries the tune a stretch ahead (it works without the keys),
# from where Left held can seek back.
seek_then_hold_left() {
  remote 2,1,1
  remote 2,1,1
  remote 2,0,0
  wait_for "the remote's seek ahead" "$program_pid" place_beyond 10
  plays_on
  hold Left
}
# The tune has played a few seconds (past those in which Left goes to the tune before).
left_after_a_while() {
  wait_for "four seconds of the tune" "$program_pid" place_beyond 4
  wav_before=$(current_wav)
  press Left
}
# restarted TUNE: TUNE plays again from its start, on a new opening of the device.
restarted() {
  local wav
  wav=$(current_wav) && [ "$wav" != "$wav_before" ] && caption_is "$1.mp3 - Tune Deck" && sound_now || return 1
  python3 -c "import sys; sys.exit(0 if abs($place - $written) < 1 else 1)"
}
place_beyond() { sound_now && python3 -c "import sys; sys.exit(0 if $place >= $1 else 1)"; }

# ---- set-up: the first start, its question, and the places the rows compare with.
start_window_manager
start_program
# The first start asks whether to build the library; Escape answers No.
wait_for "the first start's question" "$program_pid" window_shown '^Tune Deck$'
settled_shot "$shots/00-first-question.png"
activate "$(window_named '^Tune Deck$')"
keys Escape
wait_for "the question to close" "$program_pid" alone_now
# The list's places: the walk folder's rows (snq, a.mp3, b.mp3, c.mp3) and the top folder.
hand_over "$folder/a.mp3"
wait_for "a.mp3 handed over to play" "$program_pid" caption_is "a.mp3 - Tune Deck"
wait_colour_settled "the effect picture in place" magenta "$main"
picture_box=$settled_box
back_to_list
a_row=$(cursor_y)
[ -n "$a_row" ] || fail "no cursor in the list"
read -r _ list_top _ < <(window_area "$main")
row_height=30
snq_row=$((a_row - row_height)) b_row=$((a_row + row_height))
combo_area=(0 $((list_top + 40)) "$width" 28)
list_area=(0 $((list_top + 60)) "$width" $((height - list_top - 60)))
combo_plain=$(combo_digest)
walk_list=$(list_digest)
activate "$main"
keys BackSpace
wait_for "the top folder" "$program_pid" cursor_above "$a_row"
settled_shot "$shots/00-top-folder.png" "$main"
top_list=$(list_digest)
hand_over "$folder/a.mp3"
wait_for "a.mp3 handed over, playing in the playing view" "$program_pid" playing_tune a
back_to_list

# ---- the walk
# The taps on menu titles and the menus they opened, shown for a row that fails (open_menu).
menu_trace=1
declare -n rows="${table}_rows"
passed=0 failed=0 failures=""
n=0
for row in "${rows[@]}"; do
  n=$((n + 1))
  IFS='|' read -r name state step check what <<<"$row"
  name=$(echo $name) state=$(echo $state) step=$(echo $step) check=$(echo $check)
  # WALK_ROWS (an extended regular expression) walks only the rows whose names it matches.
  [[ "$name" =~ ${WALK_ROWS:-.} ]] || continue
  shot_file=$(printf '%s/%02d-%s.png' "$shots" "$n" "$name")
  result=ok
  log_lines=$(wc -l <"$work/program.log")
  # A row's waits end the row, not the walk: fail() is its failure.
  if ! (
    fail() { echo "    $*" >&2; exit 1; }
    failure_screen() { :; }
    reach "$state"
    eval "$step"
    eval "wait_for \"$what\" \"\$program_pid\" $check"
  ) 2>"$work/row.err"; then
    result=FAIL
  fi
  # The state the row left is kept on its screen.
  shot "$shot_file" 2>/dev/null
  if [ "$result" = ok ]; then
    passed=$((passed + 1))
    printf 'ok    %-17s %-9s %s\n' "$name" "$state" "$what"
  else
    failed=$((failed + 1))
    failures+=" $name"
    printf 'FAIL  %-17s %-9s %s\n' "$name" "$state" "$what"
    sed 's/^/      /' "$work/row.err"
    echo "      the mouse as the program read it during the row:"
    tail -n +"$((log_lines + 1))" "$work/program.log" | grep -E 'mouse (press|release)' | tail -20 | sed 's/^/        /'
    echo "      screen: $shot_file"
  fi
  # The next row starts from a program that runs with its main window alone: one that ended is
  # started again, one whose windows cannot be closed is ended and started again.
  if [ "$n" -eq "${#rows[@]}" ]; then
    :
  elif ended "$program_pid"; then
    wait "$program_pid" 2>/dev/null
    echo "      (the program had ended: started again)"
    start_program
  elif ! (fail() { exit 1; }; failure_screen() { :; }; clear_extras) 2>/dev/null; then
    echo "      (windows left open: the program is ended and started again)"
    stop_process "$program_pid"
    start_program
  fi
done
kill "$monitor" 2>/dev/null
echo "walk $table: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || { echo "failed rows:$failures"; exit 1; }
echo PASS
