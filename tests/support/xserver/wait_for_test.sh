#!/usr/bin/env bash
# The waits the shell tests of the programs share (program-steps.sh), on their own: no display and
# no program, screen-probe replaced by a stand-in that notes its calls. A wait that cannot succeed
# fails once its deadline (here 2 s) has passed, naming what it waited for, and saves the screen
# where the test's failure shots go, saying where; a wait on a process that ends fails at once; a
# state that comes ends the wait with nothing saved; a process that does not end is killed at the
# deadline.
# Usage: wait_for_test.sh PROGRAM_STEPS_SH
set -uo pipefail
steps=${1:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

cat >"$work/probe" <<'PROBE'
#!/bin/sh
echo "$*" >>"$PROBE_CALLS"
if [ "$1" = shot ]; then : >"$2"; fi
PROBE
chmod +x "$work/probe"

# run_case BODY: BODY in a shell of its own that sourced program-steps.sh as a test does (with
# `fail` as the tests define it), with a deadline of 2 s; its standard error in $work/err. A shell
# still there 30 s later is killed (status 137): its wait ignored the deadline.
run_case() {
  rm -rf "$work/calls" "$work/shots" "$work/err"
  PROBE_CALLS="$work/calls" LUMEN_FAILURE_SHOTS="$work/shots" WORK="$work" timeout -s KILL 30 bash -c '
    set -euo pipefail
    fail() { echo "FAIL: $*" >&2; exit 1; }
    wait_deadline=2
    . "$1"
    screen_probe=$2
    eval "$3"' a-test "$steps" "$work/probe" "$1" 2>"$work/err"
}

check() {
  echo "FAIL: $1" >&2
  sed 's/^/  | /' "$work/err" >&2
  failures=$((failures + 1))
}

# Each case: name, body, exit status, a line its standard error must hold, and the screenshot it
# must have saved ("" for none).
default_shot="$work/shots/a-test-failure.png"
cases=(
  "never holds" 'wait_for "the sky to fall" $$ false' 1 "FAIL: the sky to fall: not within 2 s" "$default_shot"
  "own shot file" 'failure_shot=$WORK/mine.png; wait_for "a box named Nothing" $$ false' 1 \
  "FAIL: a box named Nothing: not within 2 s" "$work/mine.png"
  "process ended" 'sleep 0.2 & wait_for "the window of the child" $! false' 1 \
  "FAIL: the window of the child: the process waited on ended" "$default_shot"
  "holds at the third look" 'n=0; third() { n=$((n + 1)); [ "$n" -ge 3 ]; }; wait_for "the third look" $$ third; echo "looked $n times" >&2' 0 \
  "looked 3 times" ""
  "exit status" '(exit 3) & exit_status $! "the child"; echo "status $status" >&2' 0 "status 3" ""
  "never ends" 'sleep 300 & echo $! >"$WORK/sleeper"; exit_status $! "the sleeper"' 1 \
  "FAIL: the sleeper: the process did not end within 2 s" "$default_shot"
)
for ((i = 0; i < ${#cases[@]}; i += 5)); do
  name=${cases[i]} body=${cases[i + 1]} want_status=${cases[i + 2]} want_line=${cases[i + 3]} want_shot=${cases[i + 4]}
  started=${EPOCHREALTIME//[!0-9]/}
  run_case "$body"
  status=$?
  elapsed_ms=$(((${EPOCHREALTIME//[!0-9]/} - started) / 1000))
  if [ "$status" -eq 137 ]; then
    check "$name: still waiting 30 s after a deadline of 2 s"
    continue
  fi
  [ "$status" -eq "$want_status" ] || check "$name: exit status $status, not $want_status"
  grep -qxF "$want_line" "$work/err" || check "$name: no line '$want_line'"
  if [ -n "$want_shot" ]; then
    grep -qxF "shot $want_shot" "$work/calls" 2>/dev/null || check "$name: the screen was not saved as $want_shot"
    grep -qxF "the screen at the failure: $want_shot" "$work/err" || check "$name: the shot's place was not told"
  else
    [ ! -e "$work/calls" ] || check "$name: the screen was saved: $(cat "$work/calls")"
  fi
  # A deadline is a deadline: the wait does not give up before it.
  if [[ "$want_line" == *"within 2 s" ]] && [ "$elapsed_ms" -lt 2000 ]; then
    check "$name: failed after $elapsed_ms ms, before its deadline"
  fi
done
# The process that did not end was killed at the deadline (gone, or dead and not yet reaped).
sleeper=$(cat "$work/sleeper" 2>/dev/null)
state=gone
[ -z "$sleeper" ] || read -r _ _ state _ 2>/dev/null <"/proc/$sleeper/stat"
if [ -z "$sleeper" ] || { [ "$state" != gone ] && [ "$state" != Z ]; }; then
  [ -z "$sleeper" ] || kill "$sleeper"
  check "never ends: the process was left running"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
