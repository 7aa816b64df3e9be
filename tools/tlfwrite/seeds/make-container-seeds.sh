#!/usr/bin/env bash
# Writes the seed corpus of the container fuzz target: one small book in each version and digest
# kind, and two with a damaged entry.  Usage: make-container-seeds.sh TLFWRITE OUT_DIR
set -euo pipefail
usage="usage: make-container-seeds.sh TLFWRITE OUT_DIR"
help="Writes the container fuzz target's seeds into OUT_DIR with the tlfwrite program TLFWRITE: a
small book in each version and digest kind, and two with a damaged entry."
operands="TLFWRITE OUT_DIR"
. "$(dirname "$0")/../../support/args/toolargs.sh"
tlfwrite=$1
out=$2
# A folder named "-..." is passed on as "./-...", never as an option of what writes into it.
case $out in -*) out=./$out ;; esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's/"2.00"/"2.10"/; s/"entries":\[/"digests":{"directory":1,"info":1,"entries":1},"entries":[/' \
  "$here/book.json" >"$work/v210.json"
sed 's/"2.00"/"2.20"/' "$here/book.json" >"$work/v220.json"
mkdir -p "$out"
"$tlfwrite" "$out/v200-sha1.tlf" "$here/book.json"
"$tlfwrite" "$out/v200-stored-size.tlf" "$here/book.json" --damage stored-size=a.png
"$tlfwrite" "$out/v210-crc.tlf" "$work/v210.json"
"$tlfwrite" "$out/v220-volumes.tlf" "$work/v220.json"
"$tlfwrite" "$out/v220-damaged-entry.tlf" "$work/v220.json" --damage entry-data=t.txt
