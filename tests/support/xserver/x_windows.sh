# Sourced by the test scripts that drive a real program on an X server from outside: waiting for a
# state (program-steps.sh), the windows the server shows and whether each lies wholly on the
# screen, menus opened with the pointer and the keyboard as a user opens them, taps sent only
# where they were aimed, where a colour shows, screenshots. The screen is read by the build's
# screen-probe (one process a look; found in $LUMEN_BINARY_DIR/tests, or named by
# $LUMEN_SCREEN_PROBE); needs xdotool. The sourcing script sets, for the menus and the clean-up,
# program_pid (the program being driven); start_scratch below gives it a scratch folder and
# fail MESSAGE (reports and exits non-zero).

# shellcheck source=program-steps.sh
source "$(dirname "${BASH_SOURCE[0]}")/program-steps.sh"

screen_probe=${LUMEN_SCREEN_PROBE:-${LUMEN_BINARY_DIR:-}/tests/screen-probe}
if [ ! -x "$screen_probe" ]; then
  echo "FAIL: no screen-probe at $screen_probe (set LUMEN_BINARY_DIR to a build tree with the tests)" >&2
  exit 1
fi

# The screen's width and height, "W H".
screen_size() {
  "$screen_probe" size
}

# shown_windows: the viewable children of the root window, top to bottom, one a line:
# "ID X Y W H PID CLIENT KIND NAME", where CLIENT is the window the window manager took (inside its
# frame ID; ID itself for a window it did not take), PID (0 when unknown) and NAME are the
# client's, and KIND is managed (taken by the window manager), popup (override-redirect: a
# program's menu or list) or other (the window manager's own, its menus among them).
shown_windows() {
  "$screen_probe" windows
}

# The viewable children of the root window, one a line: "ID X Y W H PID CLIENT NAME" (shown_windows
# without the kind).
viewable_windows() {
  local id x y w h pid client kind name
  while read -r id x y w h pid client kind name; do
    echo "$id $x $y $w $h $pid $client $name"
  done < <(shown_windows)
}

# main_window PID: the client window of process PID that covers the whole screen (a main window
# shown maximised), or nothing.
main_window() {
  local sw sh id x y w h pid client kind name
  read -r sw sh < <(screen_size)
  while read -r id x y w h pid client kind name; do
    if [ "$pid" = "$1" ] && [ "$w" = "$sw" ] && [ "$h" = "$sh" ]; then
      echo "$client"
      return 0
    fi
  done < <(shown_windows)
}

# windows_fit LABEL PID: lists every viewable top-level window of process PID as
# "LABEL: WxH+X+Y NAME" on standard output, and adds those that do not lie wholly on the screen to
# `misfits` (a window manager's frame counts with its window: its caption and buttons must be
# reachable too). all_fitted fails when any did not fit.
misfits=""
windows_fit() {
  local label=$1 owner=$2 sw sh id x y w h pid client kind name
  read -r sw sh < <(screen_size)
  while read -r id x y w h pid client kind name; do
    [ "$pid" = "$owner" ] || continue
    echo "$label: ${w}x${h}+${x}+${y} ${name:-(no name)}"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
      misfits+=$'\n'"  $label: '${name:-$id}' ${w}x${h}+${x}+${y} on a ${sw}x${sh} screen"
    fi
  done < <(shown_windows)
}
all_fitted() {
  [ -z "$misfits" ] || fail "windows not wholly on the screen:$misfits"
}

# alone PID: whether process PID shows one window only (its main window: no dialog, box or menu).
alone() {
  local count=0 id x y w h pid rest
  while read -r id x y w h pid rest; do
    [ "$pid" != "$1" ] || count=$((count + 1))
  done < <(shown_windows)
  [ "$count" -eq 1 ]
}

# The client of the first viewable top-level window whose name (the one the window manager shows,
# _NET_WM_NAME before WM_NAME) matches the extended regular expression, or nothing.
window_named() {
  local id x y w h pid client kind name
  while read -r id x y w h pid client kind name; do
    if [[ "$name" =~ $1 ]]; then
      echo "$client"
      return 0
    fi
  done < <(shown_windows)
}
window_shown() { [ -n "$(window_named "$1")" ]; }
window_gone() { [ -z "$(window_named "$1")" ]; }

# program_popups [PID]: the place of each popup of process PID ($program_pid by default) shown,
# as WxH+X+Y followed by a space, top to bottom on one line: override-redirect windows carrying the
# process's id, as the program's menus (and its tooltips) do. The window manager's own menus carry
# no process id (nor the window it keeps off the screen to name itself), so they never count.
program_popups() {
  local owner=${1:-${program_pid:-}} id x y w h pid client kind name
  while read -r id x y w h pid client kind name; do
    if [ "$kind" = popup ] && [ "$pid" = "$owner" ]; then echo -n "${w}x${h}+${x}+${y} "; fi
  done < <(shown_windows)
}
# menu_open [PID]: whether a popup of process PID ($program_pid by default) is shown.
menu_open() { [ -n "$(program_popups "${1:-}")" ]; }

# other_popups [PID]: the windows over the screen that no window manager frames and that are not
# of process PID ($program_pid by default), one a line: the window manager's menus, another
# program's popups. Whatever lies wholly off the screen does not count.
other_popups() {
  local owner=${1:-${program_pid:-}} sw sh id x y w h pid client kind name
  read -r sw sh < <(screen_size)
  while read -r id x y w h pid client kind name; do
    [ "$kind" != managed ] && [ "$pid" != "$owner" ] || continue
    [ $((x + w)) -gt 0 ] && [ $((y + h)) -gt 0 ] && [ "$x" -lt "$sw" ] && [ "$y" -lt "$sh" ] || continue
    echo "$kind $id ${w}x${h}+${x}+${y} ${name:-(no name)}"
  done < <(shown_windows)
}

# window_area WINDOW: "X Y W H" of the window's inside on the screen, or nothing.
window_area() {
  "$screen_probe" area "$1" 2>/dev/null
}

# tap WINDOW AREA X Y: a tap (a click of the first button) at X,Y on the screen, aimed at WINDOW
# while the window's inside lay at AREA ("X Y W H" on the screen, as window_area gives it). Sent
# only once the window lies there still and no popup of another client is open (a tap would land
# on it, or close it instead of reaching the program); fails naming the window and the place when
# that does not come within the wait's deadline, so that a tap never lands elsewhere than aimed.
tap() {
  local window=$1 area=$2 x=$3 y=$4
  [ -n "$window" ] && [ -n "$area" ] || fail "a tap at $x,$y aimed at a window that is not shown ('$window' at '$area')"
  wait_for "the window $window at $area with no other client's popup over the screen, for a tap at $x,$y" \
    "${program_pid:-$$}" ready_for_tap "$window" "$area"
  xdotool mousemove "$x" "$y" click 1
}
ready_for_tap() {
  [ "$(window_area "$1")" = "$2" ] && [ -z "$(other_popups)" ]
}

# wait_colour_settled DESCRIPTION COLOUR WINDOW: waits until COLOUR shows in the same box in two
# looks in a row while WINDOW stays at the same area (a view being drawn or moved shows it in part
# or elsewhere), and leaves them in settled_box and settled_area ("X Y W H" each): the place to
# aim a tap at, and where the window was when it was measured.
wait_colour_settled() {
  settled_box="" settled_area=""
  wait_for "$1" "${program_pid:-$$}" colour_settled "$2" "$3"
}
colour_settled() {
  local box area
  box=$(colour_box "$1")
  area=$(window_area "$2")
  if [ -n "$box" ] && [ -n "$area" ] && [ "$box" = "${settled_box:-}" ] && [ "$area" = "${settled_area:-}" ]; then
    return 0
  fi
  settled_box=$box settled_area=$area
  return 1
}

# menu_titles WINDOW: the x (in the window) of the middle of each title of the window's menu bar,
# left to right, as the bar's row of text shows them on the screen: the titles are told apart by
# the gaps between them, wider than those between letters. Disabled titles count too; whatever
# the row holds after the bar (tool buttons) comes last.
menu_titles() {
  "$screen_probe" titles "$1" | tail -n +2
}

# menu_entry_keys INDEX [SUB]: the keys, on one line, that take an open popup's cursor onto its
# entry INDEX of those that can be chosen (from 0 at the top; -1 the last, -2 the one above it,
# ...), into its submenu's entry SUB when given, and choose it with Return. The popup opens with
# no entry marked: Down marks the first, Up from there the last; a submenu opened with Right has
# its first entry marked.
menu_entry_keys() {
  local index=$1 sub=${2:-} keys=(Down) n
  if [ "$index" -ge 0 ]; then
    for ((n = 0; n < index; ++n)); do keys+=(Down); done
  else
    for ((n = 0; n < -index; ++n)); do keys+=(Up); done
  fi
  if [ -n "$sub" ]; then
    keys+=(Right)
    for ((n = 0; n < sub; ++n)); do keys+=(Down); done
  fi
  echo "${keys[@]}" Return
}

# open_menu WINDOW TITLE INDEX [SUB]: a tap on the menu bar's title TITLE (from 0 at the left),
# then the cursor onto its entry INDEX of those that can be chosen (from 0 at the top; -1 the last,
# -2 the one above it, ...), into its submenu's entry SUB when given, and Return, as a user does
# with the pen and the cursor keys.
open_menu() {
  local window=$1 title=$2 keys
  read -ra keys < <(menu_entry_keys "$3" "${4:-}")
  wait_for "a tap on menu title $title of window $window" "${program_pid:-$$}" tap_menu_title "$window" "$title"
  # The popup takes the keys once it is open; a key before then would reach the window below.
  wait_for "the menu of title $title to open" "${program_pid:-$$}" title_menu_open
  # With menu_trace set, what was open when the keys went (on standard error, which a walk shows
  # only for a row that fails): which menu took them tells a tap on the wrong title from a menu
  # that closed before its keys came.
  [ -z "${menu_trace:-}" ] || echo "$(date +%T.%N) menu $title open, keys ${keys[*]}: $(program_popups)" >&2
  menu_keys "${keys[@]}" || fail "the menu of title $title closed before its keys came"
}
# title_menu_open: whether a popup of the program lies under the title tapped last
# (tap_menu_title): across the tap's column, as a menu opened from the bar does, and unlike a
# tooltip, which shows beside the pointer. Leaves its place (WxH+X+Y) in title_menu.
title_menu_open() {
  local popup w h x y tap_x=${menu_tap%% *}
  title_menu=""
  for popup in $(program_popups); do
    IFS='x+' read -r w h x y <<<"$popup"
    if [ "$x" -le "$tap_x" ] && [ "$tap_x" -lt $((x + w)) ]; then
      title_menu=$popup
      return 0
    fi
  done
  return 1
}
# menu_keys KEY...: the keys for the menu title_menu_open found, one at a time, each only while that
# menu is still shown (a submenu may open beside it): a key sent after the menu has closed would
# reach the window below, where a Return plays or opens whatever the cursor is on. False, naming
# the menu and the keys not sent on standard error, when it closed before them.
menu_keys() {
  local sent=0 key
  for key in "$@"; do
    if [[ " $(program_popups)" != *" $title_menu "* ]]; then
      echo "the menu at $title_menu closed with the keys ${*:sent+1} not sent; popups shown: $(program_popups)" >&2
      return 1
    fi
    xdotool key "$key"
    sent=$((sent + 1))
  done
}
# tap_menu_title WINDOW TITLE: the title's place and the window's, from one look; the tap is sent
# when the window is still there and nothing of another client is open (false otherwise, for the
# caller's wait to look again). Leaves where it tapped ("X Y") in menu_tap.
tap_menu_title() {
  local window=$1 title=$2 area x left top
  {
    read -r area
    x=$(sed -n "$((title + 1))p")
  } < <("$screen_probe" titles "$window" 2>/dev/null)
  [ -n "$area" ] && [ -n "$x" ] && ready_for_tap "$window" "$area" || return 1
  read -r left top _ <<<"$area"
  menu_tap="$((left + x)) $((top + 11))"
  [ -z "${menu_trace:-}" ] || echo "$(date +%T.%N) tap on menu title $title at ${menu_tap/ /,}" >&2
  xdotool mousemove "${menu_tap% *}" "${menu_tap#* }" click 1
}

# colour_box COLOUR: where the screen shows COLOUR (a colour name or #RRGGBB), as "X Y W H" of the
# smallest rectangle around all its pixels; nothing when it shows none.
colour_box() {
  "$screen_probe" box "$1"
}
colour_shown() { [ -n "$(colour_box "$1")" ]; }

# shot FILE: the whole screen as the X server shows it.
shot() {
  "$screen_probe" shot "$1"
}

# key_repeat on|off: the server's repeat of held keys, for a test that holds a key; with-xvfb.sh
# starts the server with it off. The repeat's delay and rate stay as the server was started with.
# A repeat left on turns a press that xdotool, asleep on a loaded machine, releases late into two
# presses: xdotool lets a modifier go before the key, so ctrl+a can type a plain "a" after it.
key_repeat() { "$screen_probe" repeat "$1" || fail "the X server's key repeat: not switched $1"; }

# settled_shot FILE [WINDOW]: the whole screen once it has stopped changing (the window manager and
# the program have drawn what they were drawing); fails when it still changes after the wait's
# deadline. With WINDOW, once that window has stopped changing: a dialog over a view that keeps
# moving (a playing tune's clock and title) is drawn when it stands still itself.
settled_shot() {
  "$screen_probe" settled-shot "$1" "${wait_deadline:-30}" ${2:+"$2"} \
    || { failure_screen; fail "the screen to settle for $1: not within ${wait_deadline:-30} s"; }
}

# require_tools TOOL...: exits 77 (skipped) when one of them is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
  done
}

# start_scratch: a scratch folder in $work that goes when the script exits, after the program
# ($program_pid) and the window manager ($wm) it may have started, which may still write as they
# end. From then on `fail MESSAGE` reports, saves the screen (failure_screen: as $failure_shot when
# set), shows the start of $work/program.log and exits 1.
start_scratch() {
  work=$(mktemp -d)
  trap end_scratch EXIT
}
end_scratch() {
  [ -z "${program_pid:-}" ] || stop_process "$program_pid"
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
fail() {
  echo "FAIL: $*" >&2
  failure_screen
  head -40 "$work/program.log" >&2 || true
  exit 1
}

# bind_keysym KEYSYM...: gives each KEYSYM a key of its own in the server's keymap (a key code the
# keymap leaves without symbols), unless a key has it already, so that xdotool sends it as a key
# of the keyboard. For a keysym no key has, xdotool maps a key for the moment of one press and puts
# the map back at once; a client that reads the new map only after that gets the press as no key
# at all. Call it before the program starts. The keymap is read and written again (three times at
# most) until the server's keymap holds the keysym; false, with what xkbcomp said on standard
# error, when it never does.
bind_keysym() {
  local keysym keymap free attempt said=""
  for keysym in "$@"; do
    for attempt in 1 2 3 4; do
      keymap=$(xkbcomp -xkb "$DISPLAY" - 2>/dev/null) || { said="the keymap could not be read"; continue; }
      grep -Eq "\[[[:space:]]*$keysym[[:space:]]*\]" <<<"$keymap" && continue 2
      [ "$attempt" -lt 4 ] || break
      free=$(awk '
        /^xkb_keycodes/ { codes = 1 } /^xkb_types/ { codes = 0 }
        codes && /^[[:space:]]*<[A-Za-z0-9+-]+>[[:space:]]*=[[:space:]]*[0-9]+;/ {
          name = $1; gsub(/[<>]/, "", name); number = $3; gsub(/;/, "", number); code[name] = number }
        /^xkb_symbols/ { symbols = 1 } /^xkb_geometry/ { symbols = 0 }
        symbols && /^[[:space:]]*key[[:space:]]+</ { name = $2; gsub(/[<>]/, "", name); bound[name] = 1 }
        END { for (name in code) if (!(name in bound)) print code[name], name }' <<<"$keymap" \
        | sort -n | head -1 | cut -d' ' -f2)
      [ -n "$free" ] || { said="no key code of the keymap is free"; break; }
      said=$(sed "/^xkb_symbols/a\\    key <$free> { [ $keysym ] };" <<<"$keymap" | xkbcomp -w 0 - "$DISPLAY" 2>&1)
    done
    echo "bind_keysym: $keysym has no key: ${said:-the keymap written did not hold it}" >&2
    return 1
  done
}
