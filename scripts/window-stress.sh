#!/usr/bin/env bash
# The window tests (label window: every test that opens a window, on a private X server or on the
# offscreen platform; tests/CMakeLists.txt gives it) again and again under load: BUSY processes
# that do nothing but spin run beside them for the whole run, so that a wait, a tap or a
# screenshot that holds only on a quiet machine fails here. Each test runs until it fails or has passed REPEAT
# times in a row (ctest --repeat until-fail). Prints ctest's summary; exits as ctest does.
#
#   scripts/window-stress.sh [-b BUILD_DIR] [-r REPEAT] [-l BUSY] [-j JOBS] [-R REGEX]
#     BUILD_DIR  a built tree (default build/)
#     REPEAT     passes in a row each test needs (default 20)
#     BUSY       spinning processes beside the tests (default 8)
#     JOBS       tests at once (default the processor count)
#     REGEX      only the window tests whose names match it
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: scripts/window-stress.sh [-b BUILD_DIR] [-r REPEAT] [-l BUSY] [-j JOBS] [-R REGEX]"
}
build=build
repeat=20
busy=8
jobs=$(nproc)
regex=
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    -b|-r|-l|-j|-R)
      if [ $# -lt 2 ]; then usage >&2; exit 2; fi
      case "$1" in -b) build=$2 ;; -r) repeat=$2 ;; -l) busy=$2 ;; -j) jobs=$2 ;; -R) regex=$2 ;; esac
      shift 2 ;;
    *) echo "window-stress: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
  esac
done
for n in "$repeat" "$busy" "$jobs"; do
  case "$n" in ''|*[!0-9]*) echo "window-stress: '$n' is not a count" >&2; exit 2 ;; esac
done
# ctest takes until-fail:0 as a single run, which would let a run that repeated nothing pass as a
# stress run; -j 0 would leave the number of tests at once to ctest.
if [ "$repeat" -lt 1 ] || [ "$jobs" -lt 1 ]; then
  echo "window-stress: REPEAT and JOBS must be at least 1" >&2
  exit 2
fi
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "window-stress: $build is not a built tree (make test builds build/, make test-release" \
    "build-release/)" >&2
  exit 2
fi

spinners=()
ctest_pid=
# A signal to this script ends the run it started: ctest with the tests it runs (ctest does not
# end them itself; they share its process group) and the spinning processes.
stop_all() {
  if [ -n "$ctest_pid" ]; then
    kill -TERM -- "-$ctest_pid" 2>/dev/null || true
    wait "$ctest_pid" 2>/dev/null || true
  fi
  if [ ${#spinners[@]} -gt 0 ]; then
    kill "${spinners[@]}" 2>/dev/null || true
    wait "${spinners[@]}" 2>/dev/null || true
  fi
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP
for _ in $(seq 1 "$busy"); do
  ( trap - INT TERM HUP; while :; do :; done ) &
  spinners+=("$!")
done

args=(--test-dir "$build" -L window --repeat "until-fail:$repeat" -j "$jobs"
  --timeout 900 --output-on-failure)
if [ -n "$regex" ]; then
  args+=(-R "$regex")
fi
# In the background, so that a signal reaches the trap at once rather than after the whole run; in
# a process group of its own (setsid: a child that leads no group runs ctest itself, so $! is the
# group).
setsid ctest "${args[@]}" &
ctest_pid=$!
status=0
wait "$ctest_pid" || status=$?
ctest_pid=
exit "$status"
