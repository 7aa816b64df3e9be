#!/usr/bin/env bash
# Checks run before every build of the test command (and usable as a git pre-commit hook):
# sources are formatted, and no file refers to the design documents by name.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
files=$(git ls-files '*.cpp' '*.h' '*.c' 2>/dev/null || true)
if [ -n "$files" ] && command -v clang-format >/dev/null; then
  if ! echo "$files" | xargs clang-format --dry-run -Werror 2>/tmp/format.log; then
    echo "precommit: sources need formatting (make format):"; head -20 /tmp/format.log; status=1
  fi
fi
if git ls-files -z | xargs -0 -r grep -lIE '\b[Ss]pec(ification)?s?\b|\bPart [0-9]+\.[0-9]{2,3}\b|piece-0[0-9]' 2>/dev/null \
     | grep -v '^scripts/precommit.sh$'; then
  echo "precommit: the files above refer to the design documents; say why in the system's own words"; status=1
fi
exit $status
