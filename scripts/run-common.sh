# What scripts/run.sh and scripts/run-player.sh share (sourced by both, from the source root).

# Builds the named targets, optimised, into build-run/ (the `run` preset: no tests, no
# sanitizers). JOBS sets the parallel build jobs (default: the processor count).
build_run_targets() {
  cmake --preset run >/dev/null
  cmake --build build-run -j "${JOBS:-$(nproc)}" --target "$@"
}

# Whether a display is there for the window (DISPLAY or WAYLAND_DISPLAY set).
has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}

# run_without_display PROGRAM WxH SHOT SETUP CLOSE [ARGS...]
# Runs PROGRAM with ARGS under xvfb-run on a WxH screen: SETUP (shell text) runs first, then the
# program starts; after six seconds a screenshot of the screen goes to SHOT, CLOSE (shell text,
# with the program's process id in $pid) runs, and what is left of the program is stopped with
# SIGTERM, which closes it as closing its window does. Succeeds when the screenshot was taken.
run_without_display() {
  local program=$1 size=$2 shot=$3 setup=$4 close=$5
  shift 5
  rm -f "$shot"
  SHOT="$shot" PLATFORM_SCREEN_SIZE=$size QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${size}x24" bash -c "
    $setup
    \"\$0\" \"\$@\" &
    pid=\$!
    sleep 6
    import -window root \"\$SHOT\"
    $close
    kill \"\$pid\" 2>/dev/null || true
    wait \"\$pid\" 2>/dev/null || true
  " "$program" "$@"
  [ -s "$shot" ]
}
