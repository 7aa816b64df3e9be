#!/usr/bin/env bash
# The test command: installs what is missing, builds once with ASan+UBSan into build/, runs every
# test (fuzz targets replay their seed corpora only). JOBS sets the parallel build and test jobs
# (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/test.sh"
help="The test command: installs the Debian packages that are missing, runs scripts/precommit.sh,
builds build/ once with ASan+UBSan and runs every test. JOBS sets the parallel build and test jobs
(default: the processor count)."
operands=""
. tools/support/args/toolargs.sh
scripts/install-deps.sh
scripts/precommit.sh
jobs="${JOBS:-$(nproc)}"
cmake --preset asan >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900
