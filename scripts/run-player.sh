#!/usr/bin/env bash
# Builds TuneDeck optimised into build-run/ (the `run` preset, with its pictures and decoder
# plug-in) and starts it with HOME at build-run/player-home, whose Documents/Music_Files receives
# the sample music (tools/music-samples/make-music.sh: short tunes synthesised with sox and
# encoded with lame, with Japanese tags; made once, kept between runs). The configuration, the
# playlists and the library there survive between runs. JOBS sets the parallel build jobs.
# Arguments go to the program: a tune's path is handed over and played. They are read as the
# tools' are (tools/support/args/toolargs.sh): --help prints the usage, any other argument that
# starts with "-" is refused as an unknown option, and a tune whose name starts with "-" goes
# after "--".
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the window opens there; the script ends when
# the program does. Without one, the program runs under xvfb-run on the handheld's 640x480 screen
# with a window manager for a few seconds, sound goes to build-run/TuneDeck-sound.wav (the sound
# files of an earlier run are removed first: the WAV output never writes over a file, it numbers
# the next one -2, -3 ...), a screenshot
# of that screen is written to build-run/TuneDeck.png, and the window is closed (the program saves
# its state as on a desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/run-player.sh [TUNE]"
help="Builds TuneDeck optimised into build-run/ and starts it with HOME at build-run/player-home,
whose Documents/Music_Files holds the sample music; TUNE is handed over and played (a name that
starts with \"-\" goes after \"--\"). With a display the window opens there; without one the
player runs under xvfb-run for a few seconds, its sound goes to build-run/TuneDeck-sound.wav and a
screenshot to build-run/TuneDeck.png. JOBS sets the parallel build jobs."
. tools/support/args/toolargs.sh
. scripts/run-common.sh
build_run_targets TuneDeck

home="$(pwd)/build-run/player-home"
music="$home/Documents/Music_Files"
tools/music-samples/make-music.sh "$music"
export HOME="$home"
program="$(pwd)/build-run/bin/TuneDeck"

if has_display; then
  exec "$program" "$@"
fi

shot="$(pwd)/build-run/TuneDeck.png"
if [ "$#" -eq 0 ]; then
  set -- "$music/季節の歌/01_haru.mp3"
fi
window_manager='if command -v openbox >/dev/null; then openbox & fi'
# Two closes of the window manager: the first leaves the playing view, the second ends the
# program, which saves its playlist and configuration.
close_window='
    window=$(xdotool search --name "Tune Deck" 2>/dev/null | head -1)
    if [ -n "$window" ]; then
      for close in 1 2; do
        timeout 10 xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
        sleep 1
      done
    fi'
rm -f build-run/TuneDeck-sound.wav build-run/TuneDeck-sound-[0-9]*.wav build-run/TuneDeck-sound*.wav.part
if PLATFORM_AUDIO="wav:$(pwd)/build-run/TuneDeck-sound.wav" \
  run_without_display "$program" 640x480 "$shot" "$window_manager" "$close_window" "$@"; then
  echo "run-player: TuneDeck ran on the sample music in $music (no display: under xvfb-run); screenshot $shot"
else
  echo "run-player: TuneDeck ran under xvfb-run, but no screenshot was taken" >&2
  exit 1
fi
