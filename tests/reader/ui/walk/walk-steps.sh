# shellcheck shell=bash
# The walk's vocabulary (sourced by reader_walk_test.sh after x_windows.sh): a table of rows, each
# "state | row | step | effect", is read line by line; before a row its state is checked, then its
# step is sent to the real window as a user sends it (keys, menus opened with a tap and the cursor
# keys, taps, the wheel) and its effect is waited for on the X server's screen or in the program's
# saved settings. Every wait has the deadline of program-steps.sh; nothing is asserted on time.
# A row that fails is reported with its screen and the walk goes on from its next row's state
# (recover), so that one run names every row that fails.
#
# The sourcing script sets: program_pid, main (the main window), page ("X Y W H" of the page below
# the menu bar), shots (where each row's screen is saved), group (the table's name, for the shots'
# names), settings (the settings file), and defines `enter_state STATE` (brings the program into a
# state after a failure) and `in_state STATE` (whether the program is in it).

# Pages seen by the walk, by the names the table gives them: name -> digest of the page area.
declare -A pages=()
row_error=""
rows_x=0 rows_top=0 rows_w=0 rows_h=0 rows_step=0
rows_run=0
rows_failed=()

# say MESSAGE: the reason a row fails (the last one said is reported).
say() {
  row_error=$*
  return 1
}

# await DESCRIPTION COMMAND...: polls COMMAND until it succeeds, for at most $wait_deadline
# seconds; false (the row fails naming DESCRIPTION) when the state has not come by then, or when
# the program has ended.
await() {
  local what=$1 started=${EPOCHREALTIME//[!0-9]/} limit=$((${wait_deadline:-30} * 1000000))
  shift
  until "$@"; do
    if ended "$program_pid"; then
      say "$what: the program ended"
      return 1
    fi
    if [ $((${EPOCHREALTIME//[!0-9]/} - started)) -ge "$limit" ]; then
      say "$what: not within ${wait_deadline:-30} s"
      return 1
    fi
    sleep 0.1
  done
}

# ---- What the screen shows ------------------------------------------------------------------------

page_digest() {
  local digest _
  # shellcheck disable=SC2086 # the area is four words
  read -r digest _ < <("$screen_probe" digest $page 2>/dev/null)
  echo "$digest"
}

# page_wait is|new DIGEST, page_wait still: waits, in one process taking the looks, for the page to
# show DIGEST, to show another one standing still, or to stand still; the page's digest is left in
# `seen`. False when that has not come within the wait's deadline. Standing still is a second
# unchanged: a page drawn in steps (the page, then its position mark; a wait notice, then the
# page) shows its next step well within that, even on a loaded machine, and a page kept by name
# must be the page's last step.
page_still_ms=1000
page_wait() {
  local out code=0
  # shellcheck disable=SC2086 # the area is four words
  out=$("$screen_probe" wait-digest $page "${wait_deadline:-30}" "$page_still_ms" "$@" 2>/dev/null) || code=$?
  seen=${out%% *}
  [ "$code" -eq 0 ] && [ -n "$seen" ]
}
page_still() {
  page_wait still || say "the page to stand still: not within ${wait_deadline:-30} s"
}
page_other_than() { local now; now=$(page_digest); [ -n "$now" ] && [ "$now" != "$1" ]; }

# The program's windows besides the main window: dialogs and message boxes (by name), menus.
program_windows() {
  local id x y w h pid client kind name
  while read -r id x y w h pid client kind name; do
    [ "$pid" = "$program_pid" ] && [ "$client" != "$main" ] && echo "$kind $client $x $y $w $h $name"
  done < <(shown_windows)
}
only_main() { [ -z "$(program_windows)" ]; }
# main_alone_as REGEX: the main window is the program's only window and its caption matches REGEX
# (from one look at the windows).
main_alone_as() {
  local id x y w h pid client kind name others=0 caption=""
  while read -r id x y w h pid client kind name; do
    [ "$pid" = "$program_pid" ] || continue
    if [ "$client" = "$main" ]; then caption=$name; else others=$((others + 1)); fi
  done < <(shown_windows)
  [ "$others" -eq 0 ] && [[ "$caption" =~ $1 ]]
}
main_caption() { xdotool getwindowname "$main" 2>/dev/null; }
caption_matches() { [[ "$(main_caption)" =~ $1 ]]; }

# ---- Steps ----------------------------------------------------------------------------------------

# key KEY...: keys to the window that has the focus, as typed.
key() {
  xdotool key --delay 80 "$@"
}
# type TEXT: text typed into the focused field.
type_text() {
  xdotool type --delay 40 "$*"
}
# menu TITLE INDEX [SUB]: a tap on the main window's menu bar title TITLE (from 0 at the left),
# then the cursor keys onto its entry INDEX of those that can be chosen (from 0 at the top; -1 the
# last, ...), into its submenu's entry SUB when given, and Return: open_menu of x_windows.sh, with
# the row failing instead of the walk when the menu does not open.
# A tap that the program took (its log counts the presses it reads) and answered with no menu fails
# the row. A tap that never reached it was lost on the way (between the test's X client, the
# server and the window manager, on a loaded machine): it is sent again, once, as it tells nothing
# of the program. The keys go only while the menu under the title is open (menu_keys): a menu that
# closed before them fails the row, named, instead of the keys acting on the page.
menu() {
  local title=$1 keys presses
  read -ra keys < <(menu_entry_keys "$2" "${3:-}")
  await "the main window alone before its menu" only_main || return 1
  presses=$(presses_taken)
  await "a tap on menu title $title" tap_menu_title "$main" "$title" || return 1
  if ! await "the menu of title $title to open" title_menu_open; then
    if [ "$(presses_taken)" -ne "$presses" ]; then
      say "the menu of title $title to open: the program took the tap and opened none"
      return 1
    fi
    echo "note  the tap on menu title $title did not reach the program; it is sent again"
    await "a second tap on menu title $title" tap_menu_title "$main" "$title" || return 1
    await "the menu of title $title to open after a second tap" title_menu_open || return 1
  fi
  menu_keys "${keys[@]}" 2>"$work/menu-keys.err" || { say "$(cat "$work/menu-keys.err")"; return 1; }
  # The page under a menu is read once the menu has gone.
  await "the menu of title $title to close" no_menu_open
}
no_menu_open() { ! menu_open; }
# presses_taken: the mouse presses the program has read from the X server (the walk starts it with
# Qt's logging of its input events on).
presses_taken() { grep -c 'mouse press' "$work/program.log" || true; }
# wheel away|towards: one notch of the mouse wheel over the middle of the page.
wheel() {
  local x y w h
  read -r x y w h <<<"$page"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$([ "$1" = towards ] && echo 5 || echo 4)"
}
# tap_window WINDOW X Y: a tap at X,Y on the screen, aimed at WINDOW: sent once the window stands
# where it was measured and no other client's popup is over the screen (as tap in x_windows.sh).
tap_window() {
  await "the window $1 in place for a tap" ready_for_tap "$1" "$(window_area "$1")" || return 1
  xdotool mousemove "$2" "$3" click 1
}

# stroke_first_line: the pen drawn down the first line of a vertical page (its rightmost column of
# text) over its first 150 pixels, as a user selects the line's start.
stroke_first_line() {
  local x y w h px py _
  # shellcheck disable=SC2086 # the area is four words
  read -r x y w h < <("$screen_probe" box-in black $page) || { say "no text on the page"; return 1; }
  read -r px py _ <<<"$page"
  drag $((x + w - 8 - px)) $((y + 4 - py)) $((x + w - 8 - px)) $((y + 150 - py))
}

# tap_link: a tap on the middle of the first link of the page (the links are drawn in blue; in
# vertical writing the first is the rightmost column of them).
link_colour='#0000ff'
tap_link() {
  local x y w h
  # shellcheck disable=SC2086 # the area is four words
  read -r x y w h < <("$screen_probe" box-in "$link_colour" $page) || { say "no link on the page"; return 1; }
  tap_window "$main" $((x + w - 10)) $((y + h / 2))
}

# ---- Effects --------------------------------------------------------------------------------------

# page_new [NAME]: the page changes from what it was before the row's step and then stands still;
# it is kept as NAME.
page_new() {
  page_wait new "$before" || { say "the page to change: not within ${wait_deadline:-30} s"; return 1; }
  [ -z "${1:-}" ] || pages[$1]=$seen
}
# page_is NAME: the page shows what it showed when it was kept as NAME.
page_is() {
  [ -n "${pages[$1]:-}" ] || { say "no page kept as $1 (an earlier row failed)"; return 1; }
  page_wait is "${pages[$1]}" \
    || say "the page kept as $1: not within ${wait_deadline:-30} s (kept ${pages[$1]}, shown ${seen:-nothing})"
}
# page_kept NAME: the page, once it stands still, is kept as NAME.
page_kept() {
  page_still || return 1
  pages[$1]=$seen
}
# page_not NAME: the page changes from the one kept as NAME and then stands still.
page_not() {
  [ -n "${pages[$1]:-}" ] || { say "no page kept as $1 (an earlier row failed)"; return 1; }
  page_wait new "${pages[$1]}" || say "the page to change from the one kept as $1: not within ${wait_deadline:-30} s"
}

# dialog REGEX: a window of the program named REGEX is shown and stands still.
dialog() {
  await "the window $1" window_shown "$1" || return 1
  "$screen_probe" settled-shot "$work/settle.png" "${wait_deadline:-30}" "$(window_named "$1")" >/dev/null 2>&1 \
    || say "the window $1 to stand still"
}
# gone REGEX: no window named REGEX is shown.
gone() {
  await "the window $1 to close" window_gone "$1"
}
# alone: the main window is the program's only window (every dialog, box and menu closed).
alone() {
  await "the main window alone" only_main
}
# caption REGEX: the main window's caption matches REGEX.
caption() {
  await "the caption $1" caption_matches "$1"
}
# bar_titles N: the main window's menu bar shows N titles (the tool buttons at its right, in the
# right half of the bar, are not counted).
bar_titles() {
  await "$1 titles in the menu bar" titles_counted "$1"
}
titles_counted() {
  local x count=0 half
  read -r _ _ half _ < <(window_area "$main")
  half=$((half / 2))
  while read -r x; do
    [ "$x" -lt "$half" ] && count=$((count + 1))
  done < <(menu_titles "$main" 2>/dev/null)
  [ "$count" = "$1" ]
}

# popup: one of the program's menus is open over the screen.
popup() {
  await "a menu of the program" menu_open
}

# page_differs NAME: the page (standing still, as the row's effect left it) is not the one kept as
# NAME: a line step that must not be a page step, say.
page_differs() {
  [ -n "${pages[$1]:-}" ] || { say "no page kept as $1 (an earlier row failed)"; return 1; }
  [ "$(page_digest)" != "${pages[$1]}" ] || say "the page is the one kept as $1"
}

# quick_popup: the reader's quick popup menu shows over the page (drawn in the window's colour at
# the page's top left corner, where it opens when a key opens it).
quick_popup() {
  await "the quick popup" quick_popup_shown
}
quick_popup_shown() {
  local x y _
  read -r x y _ <<<"$page"
  [ -n "$("$screen_probe" box-in '#efefef' $((x + 8)) $((y + 10)) 1 1 2>/dev/null)" ]
}

# fullscreen / not_fullscreen: a window of the program in the full-screen state covers the screen;
# none does.
fullscreen_window() {
  local kind client x y w h name
  while read -r kind client x y w h name; do
    [ "$kind" = managed ] && [ "$x" = 0 ] && [ "$y" = 0 ] && [ "$w" = "$width" ] && [ "$h" = "$height" ] \
      && xprop -id "$client" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && echo "$client"
  done < <(program_windows)
}
fullscreen_shown() { [ -n "$(fullscreen_window)" ]; }
fullscreen() {
  await "the full-screen window" fullscreen_shown
}
not_fullscreen() {
  await "the full-screen window to go" only_main
}

# tap_in REGEX X Y: a tap at X,Y inside the window named REGEX (a dialog's button, say).
tap_in() {
  local window x y _
  window=$(window_named "$1")
  [ -n "$window" ] || { say "no window $1 to tap in"; return 1; }
  read -r x y _ < <(window_area "$window")
  tap_window "$window" $((x + $2)) $((y + $3))
}

# drag X1 Y1 X2 Y2: the pen pressed at X1,Y1 of the page (from its top left), drawn to X2,Y2 in
# steps and lifted there, as a stroke over the text.
drag() {
  local x y _ n
  read -r x y _ <<<"$page"
  xdotool mousemove $((x + $1)) $((y + $2)) mousedown 1
  for n in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x + $1 + ($3 - $1) * n / 8)) $((y + $2 + ($4 - $2) * n / 8))
  done
  xdotool mouseup 1
}

# ---- A list in a dialog ---------------------------------------------------------------------------
# The highlighted row of a dialog's list is found by its colour (the style draws it as a gradient
# around #308cc6); rows are as high as the highlight. list_rows REGEX takes the place of the rows
# while the first one is highlighted (as every list of the reader opens).
highlight_colour='#308cc6'
highlight_in() {
  local window area
  window=$(window_named "$1")
  [ -n "$window" ] || return 1
  area=$(window_area "$window") || return 1
  # shellcheck disable=SC2086 # the area is four words
  "$screen_probe" box-in "$highlight_colour" $area 12 2>/dev/null
}
# list_rows REGEX [RULE]: the list of the window named REGEX, its first row highlighted; its rows'
# top and height (the highlight's, and RULE pixels of rule between rows) are kept for list_row and
# tap_row.
list_rows() {
  await "the highlighted first row in $1" highlight_seen "$1" || return 1
  read -r rows_x rows_top rows_w rows_h <<<"$highlight"
  rows_step=$((rows_h + ${2:-0}))
  [ "$rows_h" -ge 8 ] || say "a highlighted row of $rows_h pixels in $1"
}
highlight_seen() { highlight=$(highlight_in "$1"); [ -n "$highlight" ]; }
# list_row REGEX N: row N (from 0) of the list in the window named REGEX is the highlighted one.
list_row() {
  await "row $2 highlighted in $1" highlight_at "$1" $((rows_top + $2 * rows_step))
}
highlight_at() {
  local x y w h
  read -r x y w h < <(highlight_in "$1") || return 1
  [ "$y" = "$2" ] && [ "$h" = "$rows_h" ]
}
# tap_row REGEX N: a tap on row N of the list in the window named REGEX.
tap_row() {
  local window
  window=$(window_named "$1")
  [ -n "$window" ] || { say "no window $1 to tap in"; return 1; }
  tap_window "$window" $((rows_x + 20)) $((rows_top + $2 * rows_step + rows_h / 2))
}

# cursor N: the book list's cursor moved to row N with Home and Down, as a user moves it.
cursor() {
  local keys=(Home) n
  for ((n = 0; n < $1; ++n)); do keys+=(Down); done
  key "${keys[@]}" && list_row '^ルーメンリスト$' "$1"
}

# hidden_rows_shown: a row of the book list is drawn in blue, as a hidden title shown for the
# moment (the blue mark of a book with kept places lies left of the rows' text, and is not
# counted).
hidden_rows_shown() {
  local x y w h
  read -r x y w h <<<"$page"
  [ -n "$("$screen_probe" box-in '#0000ff' $((x + 12)) "$y" $((w - 12)) "$h" 2>/dev/null)" ] \
    || say "no row drawn as a hidden title"
}
no_hidden_rows_shown() {
  ! hidden_rows_shown || say "a row is still drawn as a hidden title"
}

# file_there PATH / file_gone PATH: a file of the walk's folders (books/, sd/, cf/: the book
# folders of the home and of the two cards) is there, or is not.
file_there() { await "$1 to be there" test -f "$(walk_file "$1")"; }
file_gone() { await "$1 to be gone" test ! -e "$(walk_file "$1")"; }
walk_file() {
  case "$1" in
    books/*) echo "$books/${1#books/}" ;;
    sd/*) echo "$sd_books/${1#sd/}" ;;
    cf/*) echo "$cf_books/${1#cf/}" ;;
  esac
}

# program_ends: the program ends by itself with status 0 (what it saves on the way is written).
program_ends() {
  await "the program to end" ended "$program_pid" || return 1
  local code=0
  wait "$program_pid" || code=$?
  program_pid=
  [ "$code" -eq 0 ] || say "the program ended with status $code"
}

# page_changes: the page changes from what it was before the row's step (and may go on changing:
# automatic reading).
page_changes() {
  await "the page to change" page_other_than "$before"
}

# saved OFFSET VALUE [OFFSET VALUE...]: after Ctrl+S (the reader's save of its settings with the
# reading position) the settings file holds each 32-bit VALUE at its OFFSET.
saved() {
  key ctrl+s
  await "the settings file to hold $*" settings_hold "$@"
}
settings_hold() {
  while [ $# -ge 2 ]; do
    [ "$(settings_word "$1")" = "$2" ] || return 1
    shift 2
  done
}
settings_word() {
  od -An -t d4 -j "$1" -N 4 "$settings" 2>/dev/null | tr -d ' '
}
# saved_bytes OFFSET VALUE [OFFSET VALUE...]: as saved, for the byte fields (the presets').
saved_bytes() {
  key ctrl+s
  await "the settings file to hold the bytes $*" settings_bytes_hold "$@"
}
settings_bytes_hold() {
  while [ $# -ge 2 ]; do
    [ "$(od -An -t u1 -j "$1" -N 1 "$settings" 2>/dev/null | tr -d ' ')" = "$2" ] || return 1
    shift 2
  done
}
# saved_place OFFSET: after Ctrl+S the settings file holds the open book's path and, at OFFSET, a
# reading place (entry, node or line, offset: three words) past the top of the book.
saved_place() {
  key ctrl+s
  await "the settings file to hold a place past the top at $1" settings_place "$1"
}
settings_place() {
  local words
  words=$(od -An -t d4 -j "$1" -N 12 "$settings" 2>/dev/null | xargs)
  [ -n "$words" ] && [ "$words" != "0 0 0" ] && [ "${words##* }" != -1 ] \
    && [ "$(head -c 284 "$settings" | tail -c 256 | tr -d '\0')" = "$book" ]
}

# ---- The walk -------------------------------------------------------------------------------------

# walk TABLE: runs the rows of TABLE; each row's screen is saved in $shots as GROUP-NNN.png and
# each row is listed with its result. Returns 1 when any row failed.
walk() {
  local table=$1 line state name step effect n=0
  # The table is read on its own descriptor: the rows' commands keep the walk's standard input.
  while IFS= read -r line <&3 || [ -n "$line" ]; do
    [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
    IFS='|' read -r state name step effect <<<"$line"
    state=$(trim "$state") name=$(trim "$name") step=$(trim "$step") effect=$(trim "$effect")
    n=$((n + 1))
    run_row "$n" "$state" "$name" "$step" "$effect"
  done 3<"$table"
  echo "$group: ${rows_run} rows, ${#rows_failed[@]} failed"
  local failed
  for failed in "${rows_failed[@]}"; do
    echo "  failed: $failed"
  done
  [ ${#rows_failed[@]} -eq 0 ]
}
# took START: the seconds since START (microseconds, as EPOCHREALTIME gives them), for the log.
took() {
  local tenths=$(((${EPOCHREALTIME//[!0-9]/} - $1) / 100000))
  echo "$((tenths / 10)).$((tenths % 10)) s"
}
trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  echo "${text%"${text##*[![:space:]]}"}"
}

run_row() {
  local n=$1 state=$2 name=$3 step=$4 effect=$5 label shot started=${EPOCHREALTIME//[!0-9]/}
  label=$(printf '%s %03d [%s] %s' "$group" "$n" "$state" "$name")
  shot="$shots/$group-$(printf %03d "$n").png"
  rows_run=$((rows_run + 1))
  row_error=""
  # After a failed row the program may stand anywhere: it is brought into this row's state.
  if [ -n "${recover:-}" ] && ! in_state "$state"; then
    enter_state "$state" || true
  fi
  recover=""
  if ! await "the state $state before the row" in_state "$state"; then
    row_error="the program is not in state $state before the row"
  else
    before=$(page_digest)
    if eval "$step" && eval "$effect"; then
      screen_to "$shot"
      echo "ok    $label: $step => $effect ($(took "$started"))"
      return 0
    fi
    [ -n "$row_error" ] || row_error="the step failed"
  fi
  screen_to "$shot"
  echo "FAIL  $label: $step => $effect: $row_error (screen: $shot; $(took "$started"))"
  rows_failed+=("$label: $row_error")
  recover=1
}
