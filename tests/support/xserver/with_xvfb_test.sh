#!/usr/bin/env bash
# with-xvfb.sh's end, with a stand-in server (no display needed): the run ends with its command's
# status and its output reaches its end, as a test runner reads it, also when the server does not
# heed the request to end (it is killed after 10 s, saying so) and when a process the server
# started outlives it (it never held the run's output); and the command's private session bus.
# Usage: with_xvfb_test.sh WITH_XVFB_SH
set -uo pipefail
run=${1:?}
work=$(mktemp -d)
cleanup() {
  local pid
  for pid in $(cat "$work"/*.pid 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
mkdir "$work/bin"

# The stand-in takes display 99 and then, as its case says, ignores the request to end and/or
# leaves a process behind that keeps its standard output and error.
cat >"$work/bin/Xvfb" <<'SERVER'
#!/usr/bin/env bash
[ "${SERVER_DEAF:-}" = 1 ] && trap '' TERM
if [ "${SERVER_CHILD:-}" = 1 ]; then
  sleep 1000 &
  echo $! >"$SERVER_WORK/child.pid"
fi
echo $$ >"$SERVER_WORK/server.pid"
echo 99 >&3
exec 3>&-
while :; do sleep 0.2; done
SERVER
chmod +x "$work/bin/Xvfb"

# case NAME DEAF CHILD STATUS: runs `exit STATUS` under with-xvfb.sh, its output through a pipe;
# a run whose output is still open 60 s on has hung (status 137 from the outer bound).
case_() {
  local name=$1 deaf=$2 child=$3 want=$4 status err out
  rm -f "$work"/*.pid
  out=$(SERVER_WORK="$work" SERVER_DEAF=$deaf SERVER_CHILD=$child PATH="$work/bin:$PATH" \
    timeout -s KILL 60 bash -c '"$1" -s "-screen 0 640x480x24" bash -c "echo on \$DISPLAY; exit $2" \
      2>"$3/err" | cat' a-run "$run" "$want" "$work")
  status=$?
  err=$(cat "$work/err")
  if [ "$status" -eq 137 ]; then
    echo "FAIL: $name: the run's output was still open 60 s on" >&2
    failures=$((failures + 1))
    return
  fi
  [ "$out" = "on :99" ] || { echo "FAIL: $name: the command said '$out'" >&2; failures=$((failures + 1)); }
  # The pipe's status is cat's; the run's own is the command's, checked through a second run below.
  local server state
  server=$(cat "$work/server.pid" 2>/dev/null)
  state=gone
  [ -z "$server" ] || read -r _ _ state _ 2>/dev/null <"/proc/$server/stat"
  if [ -z "$server" ] || { [ "$state" != gone ] && [ "$state" != Z ]; }; then
    echo "FAIL: $name: the server was left running" >&2
    failures=$((failures + 1))
  fi
  local told=no
  grep -qxF "with-xvfb.sh: Xvfb did not end within 10 s of being asked to; killed it" <<<"$err" && told=yes
  if [ "$deaf" = 1 ] && [ "$told" = no ]; then
    echo "FAIL: $name: the server's kill was not told: $err" >&2
    failures=$((failures + 1))
  elif [ "$deaf" = 0 ] && [ "$told" = yes ]; then
    echo "FAIL: $name: a server that ended was said to be killed" >&2
    failures=$((failures + 1))
  fi
  SERVER_WORK="$work" PATH="$work/bin:$PATH" timeout -s KILL 60 "$run" bash -c "exit $want" 2>/dev/null
  status=$?
  [ "$status" -eq "$want" ] || { echo "FAIL: $name: status $status, not the command's $want" >&2; failures=$((failures + 1)); }
}

case_ "a server that ends" 0 0 0
case_ "a failing command" 0 0 3
case_ "a server that does not end" 1 0 0
case_ "a server that leaves a process behind" 0 1 0

# The command's session bus is its own, not the one the run was started with (a desktop's), and
# its daemon has ended when the run has: one a client started for the display outlived the run.
rm -f "$work"/*.pid
bus=$(SERVER_WORK="$work" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/outer PATH="$work/bin:$PATH" \
  timeout -s KILL 60 "$run" bash -c 'echo "$DBUS_SESSION_BUS_ADDRESS"; pgrep -x -P "$PPID" dbus-daemon' \
  2>/dev/null)
address=$(head -n 1 <<<"$bus")
daemon=$(sed -n 2p <<<"$bus")
if [ -z "$address" ] || [ "$address" = unix:path=/nonexistent/outer ]; then
  echo "FAIL: the command's session bus was '$address'" >&2
  failures=$((failures + 1))
fi
if command -v dbus-run-session >/dev/null && [ -z "$daemon" ]; then
  echo "FAIL: no bus daemon of the run's own" >&2
  failures=$((failures + 1))
elif [ -n "$daemon" ]; then
  echo "$daemon" >"$work/daemon.pid"
  state=gone
  read -r _ _ state _ 2>/dev/null <"/proc/$daemon/stat"
  if [ "$state" != gone ] && [ "$state" != Z ]; then
    echo "FAIL: the run's bus daemon outlived it" >&2
    failures=$((failures + 1))
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
