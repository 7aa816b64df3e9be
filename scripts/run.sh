#!/usr/bin/env bash
# The main job: builds lumenReader and its display fonts, optimised, into build-run/ (the `run`
# preset: no tests, no sanitizers) and starts it on the bundled sample library. JOBS sets the
# parallel build jobs (default: the processor count). HOME is build-run/run-home, whose
# Documents/Book_Files receives a fresh copy of
# samples/Book_Files at every run (the settings "lumenReader" and the hidden-title list
# "lumenReaderH" there survive between runs, so the program resumes where it was left).
# Arguments go to the program: a book path opens that book; a path longer than 255 bytes is
# refused with "ファイル名が長すぎます" and the list is shown instead. They are read as the tools'
# are (tools/support/args/toolargs.sh): --help prints the usage, any other argument that starts
# with "-" is refused as an unknown option, and a book whose name starts with "-" goes after "--".
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) the window opens there; the script ends when
# the program does. Without one, the program runs under xvfb-run on a 480x640 screen for a few
# seconds, a screenshot of that screen is written to build-run/lumenReader.png, and the program is
# stopped with SIGTERM, which closes it as closing its window does (the settings are saved).
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/run.sh [BOOK]"
help="Builds lumenReader optimised into build-run/ and starts it on the bundled samples, with HOME at
build-run/run-home (the settings survive between runs); BOOK opens that book (a name that starts
with \"-\" goes after \"--\"). With a display the window opens there; without one the program runs
under xvfb-run for a few seconds and a screenshot goes to build-run/lumenReader.png. JOBS sets the
parallel build jobs (default: the processor count)."
. tools/support/args/toolargs.sh
. scripts/run-common.sh
build_run_targets lumenReader tec_fonts

home="$(pwd)/build-run/run-home"
mkdir -p "$home/Documents/Book_Files"
cp samples/Book_Files/* "$home/Documents/Book_Files/"
export HOME="$home"
program="$(pwd)/build-run/bin/lumenReader"

if has_display; then
  exec "$program" "$@"
fi

shot="$(pwd)/build-run/lumenReader.png"
if run_without_display "$program" 480x640 "$shot" "" "" "$@"; then
  echo "run: lumenReader ran on the samples in $home (no display: under xvfb-run); screenshot $shot"
else
  echo "run: lumenReader ran under xvfb-run, but no screenshot was taken" >&2
  exit 1
fi
