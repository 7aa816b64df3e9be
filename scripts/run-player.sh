#!/usr/bin/env bash
# Builds TuneDeck optimised into build-run/ (the `run` preset, with its pictures and decoder
# plug-in) and starts it with HOME at build-run/player-home, whose Documents/Music_Files receives
# the sample music (tools/music-samples/make-music.sh: short tunes synthesised with sox and
# encoded with lame, with Japanese tags; made once, kept between runs). The configuration, the
# playlists and the library there survive between runs. JOBS sets the parallel build jobs.
# Arguments go to the program: a tune's path is handed over and played.
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the window opens there; the script ends when
# the program does. Without one, the program runs under xvfb-run on the handheld's 640x480 screen
# with a window manager for a few seconds, sound goes to a WAV file under build-run/, a screenshot
# of that screen is written to build-run/TuneDeck.png, and the window is closed (the program saves
# its state as on a desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset run >/dev/null
cmake --build build-run -j "${JOBS:-$(nproc)}" --target TuneDeck

home="$(pwd)/build-run/player-home"
music="$home/Documents/Music_Files"
tools/music-samples/make-music.sh "$music"
export HOME="$home"
program="$(pwd)/build-run/bin/TuneDeck"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

shot="$(pwd)/build-run/TuneDeck.png"
rm -f "$shot"
if [ "$#" -eq 0 ]; then
  set -- "$music/季節の歌/01_haru.mp3"
fi
SHOT="$shot" PLATFORM_SCREEN_SIZE=640x480 QT_QPA_PLATFORM=xcb \
  PLATFORM_AUDIO="wav:$(pwd)/build-run/TuneDeck-sound.wav" \
  xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    if command -v openbox >/dev/null; then openbox & fi
    "$0" "$@" &
    pid=$!
    sleep 6
    import -window root "$SHOT"
    # Two closes of the window manager: the first leaves the playing view, the second ends the
    # program, which saves its playlist and configuration.
    window=$(xdotool search --name "Tune Deck" 2>/dev/null | head -1)
    if [ -n "$window" ]; then
      for close in 1 2; do
        xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
        sleep 1
      done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' "$program" "$@"
if [ -s "$shot" ]; then
  echo "run-player: TuneDeck ran on the sample music in $music (no display: under xvfb-run); screenshot $shot"
else
  echo "run-player: TuneDeck ran under xvfb-run, but no screenshot was taken" >&2
  exit 1
fi
