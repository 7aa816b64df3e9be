#!/usr/bin/env bash
# The main job for now: builds the test tree (ASan+UBSan) and draws the sheet of the generated
# TEC display fonts and of the outline font through the reading engine into build/fontsheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build build -j "$(nproc)"
QT_QPA_PLATFORM=offscreen build/bin/fontsheet build/fontsheet.png
echo "run: the sheet is $(pwd)/build/fontsheet.png"
