# Sourced by the test scripts that drive a real program on an X server from outside: waiting for a
# state, the windows the server shows and whether each lies wholly on the screen, menus opened
# with the pointer and the keyboard as a user opens them, where a colour shows, screenshots. Needs
# xdotool, xwininfo, xprop, and import and convert (ImageMagick). The sourcing script sets, for
# the menus and the clean-up, program_pid (the program being driven); start_scratch below gives it
# a scratch folder and fail MESSAGE (reports and exits non-zero).

# wait_for DESCRIPTION PID COMMAND...: while process PID lives, polls COMMAND until it succeeds.
# Nothing is asserted on time: the test's own timeout bounds a hang.
wait_for() {
  local what=$1 waited=$2
  shift 2
  until "$@"; do
    kill -0 "$waited" 2>/dev/null || fail "$what: the process waited on ended"
    sleep 0.1
  done
}

# The screen's width and height, "W H".
screen_size() {
  xwininfo -root | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'
}

# The viewable children of the root window, one a line: "ID X Y W H PID CLIENT NAME", where CLIENT,
# NAME and PID (0 when unknown) are those of the first named window in it (a window manager's frame
# has none of its own; its client has).
viewable_windows() {
  local id info client name pid
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue # gone meanwhile
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    client="" name=""
    read -r client name < <(xwininfo -id "$id" -tree 2>/dev/null | grep -m1 -o '0x[0-9a-f]* "[^"]*"' | sed 's/ "/ /; s/"$//') || true
    pid=$(xprop -id "${client:-$id}" _NET_WM_PID 2>/dev/null | awk '/ = / { print $3 }')
    awk -v id="$id" -v name="$name" -v pid="${pid:-0}" -v client="${client:-$id}" '
      /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
      /^  Width:/ { w = $2 } /^  Height:/ { h = $2 }
      END { print id, x, y, w, h, pid, client, name }' <<<"$info"
  done
}

# main_window PID: the client window of process PID that covers the whole screen (a main window
# shown maximised), or nothing.
main_window() {
  local sw sh
  read -r sw sh < <(screen_size)
  viewable_windows | awk -v owner="$1" -v sw="$sw" -v sh="$sh" '$6 == owner && $4 == sw && $5 == sh { print $7; exit }'
}

# windows_fit LABEL PID: lists every viewable top-level window of process PID as
# "LABEL: WxH+X+Y NAME" on standard output, and adds those that do not lie wholly on the screen to
# `misfits` (a window manager's frame counts with its window: its caption and buttons must be
# reachable too). all_fitted fails when any did not fit.
misfits=""
windows_fit() {
  local label=$1 owner=$2 sw sh id x y w h pid client name
  read -r sw sh < <(screen_size)
  while read -r id x y w h pid client name; do
    [ "$pid" = "$owner" ] || continue
    echo "$label: ${w}x${h}+${x}+${y} ${name:-(no name)}"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
      misfits+=$'\n'"  $label: '${name:-$id}' ${w}x${h}+${x}+${y} on a ${sw}x${sh} screen"
    fi
  done < <(viewable_windows)
}
all_fitted() {
  [ -z "$misfits" ] || fail "windows not wholly on the screen:$misfits"
}

# alone PID: whether process PID shows one window only (its main window: no dialog, box or menu).
alone() {
  [ "$(viewable_windows | awk -v owner="$1" '$6 == owner' | wc -l)" -eq 1 ]
}

# The client of the first viewable top-level window whose name (the one the window manager shows,
# _NET_WM_NAME before WM_NAME) matches the extended regular expression, or nothing.
window_named() {
  local id x y w h pid client name
  while read -r id x y w h pid client name; do
    if [[ "$name" =~ $1 ]]; then
      echo "$client"
      return 0
    fi
  done < <(viewable_windows)
}
window_shown() { [ -n "$(window_named "$1")" ]; }
window_gone() { [ -z "$(window_named "$1")" ]; }

# menu_titles WINDOW: the x (in the window) of the middle of each title of the window's menu bar,
# left to right, as the bar's row of text shows them on the screen: the titles are told apart by
# the gaps between them, wider than those between letters. Disabled titles count too; whatever
# the row holds after the bar (tool buttons) comes last.
menu_titles() {
  local x y w
  read -r x y w < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width/ { w = $2 } END { print x, y, w }')
  import -window root -crop "${w}x14+${x}+$((y + 4))" png:- \
    | convert - -colorspace gray -negate -threshold 20% -scale "${w}x1!" txt:- \
    | awk 'NR > 1 { split($1, p, ","); v = $0; sub(/.*gray\(/, "", v); sub(/\).*/, "", v); if (v + 0 > 0) print p[1] }' \
    | awk 'NR == 1 { start = $1 } NR > 1 && $1 - last > 8 { print int((start + last) / 2); start = $1 }
      { last = $1 } END { if (NR) print int((start + last) / 2) }'
}

# open_menu WINDOW TITLE INDEX [SUB]: a tap on the menu bar's title TITLE (from 0 at the left),
# then the cursor onto its entry INDEX of those that can be chosen (from 0 at the top; -1 the last,
# -2 the one above it, ...), into its submenu's entry SUB when given, and Return, as a user does
# with the pen and the cursor keys.
open_menu() {
  local window=$1 title=$2 index=$3 sub=${4:-} keys=(Down) n x
  x=$(menu_titles "$window" | sed -n "$((title + 1))p")
  [ -n "$x" ] || fail "no menu title $title in the window's menu bar"
  xdotool mousemove --window "$window" "$x" 11 click 1
  # The popup opens with no entry marked: Down marks the first, Up from there the last; a submenu
  # opened with Right has its first entry marked.
  if [ "$index" -ge 0 ]; then
    for ((n = 0; n < index; ++n)); do keys+=(Down); done
  else
    for ((n = 0; n < -index; ++n)); do keys+=(Up); done
  fi
  if [ -n "$sub" ]; then
    keys+=(Right)
    for ((n = 0; n < sub; ++n)); do keys+=(Down); done
  fi
  keys+=(Return)
  # The popup takes the keys once it is open; a key before then would reach the window below.
  wait_for "the menu to open" "${program_pid:-$$}" menu_open
  xdotool key --delay 80 "${keys[@]}"
}
# Whether a popup (an override-redirect window, which no window manager frames) is shown.
menu_open() {
  local id info
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Override Redirect State: yes' <<<"$info" && grep -q 'Map State: IsViewable' <<<"$info" && return 0
  done
  return 1
}

# colour_box COLOUR: where the screen shows COLOUR (an ImageMagick colour), as "X Y W H" of the
# smallest rectangle around all its pixels; nothing when it shows none.
colour_box() {
  local box
  box=$(import -window root png:- | convert - -fill black +opaque "$1" -format '%@' info: 2>/dev/null) || return 0
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  [ "${BASH_REMATCH[1]}" -gt 0 ] || return 0
  echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
colour_shown() { [ -n "$(colour_box "$1")" ]; }

# shot FILE: the whole screen as the X server shows it.
shot() {
  import -window root "$1"
}

# settled_shot FILE: the whole screen once two screenshots in a row agree (the window manager
# and the program have drawn what they were drawing).
settled_shot() {
  local previous="$1.previous.ppm" now="$1.now.ppm"
  import -window root "$previous"
  import -window root "$now"
  until cmp -s "$previous" "$now"; do
    mv "$now" "$previous"
    import -window root "$now"
  done
  rm -f "$previous"
  convert "$now" "$1"
  rm -f "$now"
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
# end. From then on `fail MESSAGE` reports, saves the screen as $failure_shot (when set), shows
# the start of $work/program.log and exits 1.
start_scratch() {
  work=$(mktemp -d)
  trap end_scratch EXIT
}
end_scratch() {
  [ -n "${program_pid:-}" ] && { kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; } || true
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
fail() {
  echo "FAIL: $*" >&2
  [ -n "${failure_shot:-}" ] && { shot "$failure_shot" 2>/dev/null || true; }
  head -40 "$work/program.log" >&2 || true
  exit 1
}
