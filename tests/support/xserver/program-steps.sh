# Steps shared by the shell tests that drive the real programs on a private X display (sourced).
# The sourcing script defines `fail MESSAGE...`, which reports and exits 1.

# wait_for DESCRIPTION PID COMMAND...: while process PID lives, polls the condition until it holds
# (the program's pace is not asserted; the ctest timeout bounds a hang).
wait_for() {
  local what=$1 waited=$2; shift 2
  until "$@"; do
    kill -0 "$waited" 2>/dev/null || fail "$what: the process waited on ended"
    sleep 0.1
  done
}

window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_window_manager: openbox on the display, its process id in $wm (for the caller's clean-up
# to end); returns once it manages the screen.
start_window_manager() {
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for "the window manager" "$wm" window_manager_ready
}
