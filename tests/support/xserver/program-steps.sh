# Steps shared by the shell tests that drive the real programs on a private X display (sourced):
# waiting for a state with a deadline, and starting the window manager. The sourcing script
# defines `fail MESSAGE...`, which reports and exits 1 (x_windows.sh defines one).

# How long one wait lasts at most, in seconds: far more than a loaded machine running an
# instrumented build takes for anything the tests wait for; a state that has not come by then
# will not come. A script (or the test's environment) may set another.
wait_deadline=${wait_deadline:-30}

# python3 as its own interpreter, found once: where python3 is a version manager's shim, each call
# of it runs a shell script of the manager first, which costs seconds on a loaded machine, and the
# scripts that look at the screen or the sound call it for every look.
if python_interpreter=$(command python3 -c 'import sys; print(sys.executable)' 2>/dev/null) \
  && [ -x "$python_interpreter" ]; then
  python3() { "$python_interpreter" "$@"; }
fi

# failure_screen: saves the whole screen as it is when a test fails, once, as $failure_shot when
# the script set it, else as NAME-failure.png (NAME the script's) in $LUMEN_FAILURE_SHOTS (which
# the test command sets) or the temporary folder, and says where on standard error. Needs a
# display; without one it says so.
failure_screen() {
  [ -z "${failure_screen_saved:-}" ] || return 0
  failure_screen_saved=1
  local file=${failure_shot:-${LUMEN_FAILURE_SHOTS:-${TMPDIR:-/tmp}}/$(basename "$0" .sh)-failure.png}
  mkdir -p "$(dirname "$file")" 2>/dev/null || true
  if screen_to "$file"; then
    echo "the screen at the failure: $file" >&2
  else
    echo "the screen at the failure could not be saved to $file" >&2
  fi
}
# screen_to FILE: the whole screen as a PNG file (screen-probe where x_windows.sh found it, else
# ImageMagick's import).
screen_to() {
  if [ -n "${screen_probe:-}" ]; then
    "$screen_probe" shot "$1" 2>/dev/null
  else
    import -window root "$1" 2>/dev/null
  fi
}

# wait_for DESCRIPTION PID COMMAND...: polls COMMAND until it succeeds while process PID lives, for
# at most $wait_deadline seconds. Nothing is asserted on the program's pace: the deadline only
# turns a state that never comes into a failure naming DESCRIPTION, with the screen saved
# (failure_screen), instead of a hang until the test's time limit.
wait_for() {
  local what=$1 waited=$2 started=${EPOCHREALTIME//[!0-9]/} limit=$((${wait_deadline:-30} * 1000000))
  shift 2
  until "$@"; do
    if ended "$waited"; then
      failure_screen
      fail "$what: the process waited on ended"
    fi
    if [ $((${EPOCHREALTIME//[!0-9]/} - started)) -ge "$limit" ]; then
      failure_screen
      fail "$what: not within ${wait_deadline:-30} s"
    fi
    sleep 0.1
  done
}

# ended PID: whether process PID has ended (gone, or a child of this shell not yet reaped).
ended() {
  local pid comm state
  read -r pid comm state _ 2>/dev/null <"/proc/$1/stat" || return 0
  [ "$state" = Z ]
}

# exit_status PID DESCRIPTION: waits for process PID, a child of this shell, to end by itself and
# sets `status` to its exit status; fails naming DESCRIPTION when it has not ended within the
# wait's deadline (it is then killed, so that the test ends).
exit_status() {
  local pid=$1 what=$2 started=${EPOCHREALTIME//[!0-9]/}
  until ended "$pid"; do
    if [ $((${EPOCHREALTIME//[!0-9]/} - started)) -ge $((${wait_deadline:-30} * 1000000)) ]; then
      failure_screen
      kill -KILL "$pid" 2>/dev/null || true
      fail "$what: the process did not end within ${wait_deadline:-30} s"
    fi
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
}

# stop_process PID: ends process PID, a child of this shell, for a test's clean-up: SIGTERM, and
# SIGKILL when it is still there after the wait's deadline.
stop_process() {
  local pid=$1 started=${EPOCHREALTIME//[!0-9]/}
  kill "$pid" 2>/dev/null || return 0
  until ended "$pid"; do
    if [ $((${EPOCHREALTIME//[!0-9]/} - started)) -ge $((${wait_deadline:-30} * 1000000)) ]; then
      kill -KILL "$pid" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
  wait "$pid" 2>/dev/null || true
}

# activate WINDOW [PID]: makes WINDOW the active window (the one that takes the keys), as a tap on
# it would, and returns once the window manager says it is; the request is sent again at every
# look, as one may come while the window manager is busy. PID is the process the wait is for
# ($program_pid by default).
activate() {
  wait_for "the window $1 to become active" "${2:-${program_pid:-$$}}" window_activated "$1"
}
window_activated() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$(($1))" ] && return 0
  xdotool windowactivate "$1" 2>/dev/null
  return 1
}

# Up, and through its start: it names itself on the root window as soon as it holds the screen,
# but a window mapped between then and the end of its start can be lost to it (never framed nor
# shown); the work area it publishes last says the start is over.
window_manager_ready() {
  local marks
  marks=$(xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA 2>/dev/null) || return 1
  [[ "$marks" == *"_NET_SUPPORTING_WM_CHECK(WINDOW): window id"* && "$marks" == *"_NET_WORKAREA(CARDINAL) ="* ]]
}

# start_window_manager: openbox on the display, its process id in $wm (for the caller's clean-up
# to end); returns once it manages the screen. On a loaded machine it may end during its start:
# it is started again, three times at most.
start_window_manager() {
  local attempt
  for attempt in 1 2 3; do
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    wait_for "the window manager's start" "$$" window_manager_up_or_ended
    ended "$wm" || return 0
  done
  fail "the window manager ended during its start three times"
}
window_manager_up_or_ended() { ended "$wm" || window_manager_ready; }
