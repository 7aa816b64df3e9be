#!/bin/sh
# Runs PROGRAM with ARGS and checks its exit status and that its output (stdout and stderr) holds
# a line matching PATTERN (extended regex).
# usage: expect_exit.sh PROGRAM STATUS PATTERN ARGS...
program=$1
want=$2
pattern=$3
shift 3
output=$("$program" "$@" 2>&1)
status=$?
if [ "$status" -ne "$want" ]; then
    echo "exit status $status, expected $want"
    echo "$output"
    exit 1
fi
if ! printf '%s\n' "$output" | grep -Eq -e "$pattern"; then
    echo "no line matches: $pattern"
    echo "$output"
    exit 1
fi
