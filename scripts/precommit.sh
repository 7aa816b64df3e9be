#!/usr/bin/env bash
# Checks run before every build of the test command (and usable as a git pre-commit hook):
# sources are formatted; no file refers to the design documents by name and no code carries a
# to-do pointing at an issue (scripts/check-source-text.py); every include follows the include
# graph of cmake/include-graph.txt (scripts/check-includes.py, also the CTest include_graph_check).
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/precommit.sh"
help="Checks the sources: their format (clang-format, what it says kept in
build/precommit-format.log), their text (scripts/check-source-text.py) and the include graph
(scripts/check-includes.py). Exits 1 when a check fails."
operands=""
. tools/support/args/toolargs.sh
status=0
# What clang-format says goes into the test tree, not a fixed name under the shared temporary
# folder that another user's file could hold.
mkdir -p build
log=build/precommit-format.log
files=$(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || true)
if [ -n "$files" ] && command -v clang-format >/dev/null; then
  # One clang-format per processor, each on a share of the files.
  if ! echo "$files" | xargs -P "$(nproc)" -n 64 clang-format --dry-run -Werror 2>"$log"; then
    echo "precommit: sources need formatting (make format):"; head -20 "$log"; status=1
  fi
fi
scripts/check-source-text.py || status=1
scripts/check-includes.py || status=1
exit $status
