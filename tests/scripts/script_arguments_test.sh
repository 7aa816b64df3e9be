#!/usr/bin/env bash
# The scripts of scripts/ against the arguments a user gets wrong: --help and -h print the usage on
# standard output and exit 0, an unknown option (or an operand a script takes none of) is named on
# standard error and exits 2, and neither starts anything. The scripts run from a copy of the tree's
# scripts beside a PATH whose build, test, package and display commands are stand-ins that record
# their calls: a script that took --help for a book, or went on past it, leaves a call behind.
# usage: script_arguments_test.sh SOURCE_DIR
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

tree="$work/tree"
mkdir -p "$tree/tools/support/args" "$work/bin"
cp -r "$src/scripts" "$tree/scripts"
cp "$src/tools/support/args/toolargs.sh" "$tree/tools/support/args/"
for command in cmake ctest make xvfb-run xdotool import openbox dpkg-query apt-get sudo clang-format git \
    python3; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$command" "$work" > "$work/bin/$command"
    chmod +x "$work/bin/$command"
done

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/err" | head -5
    failures=$((failures + 1))
}

# One case a line: the script | its arguments | the exit status | the stream that holds the usage
# ("" for none asked) | what standard error must say ("" for nothing).
table="\
run.sh|--help|0|out|
run.sh|-h|0|out|
run.sh|--no-such-option|2|err|--no-such-option
run-player.sh|--help|0|out|
run-player.sh|-h|0|out|
run-player.sh|--no-such-option|2|err|--no-such-option
test.sh|--help|0|out|
test.sh|-h|0|out|
test.sh|--no-such-option|2|err|--no-such-option
test.sh|everything|2|err|unexpected argument everything
precommit.sh|--help|0|out|
precommit.sh|-h|0|out|
precommit.sh|--no-such-option|2|err|--no-such-option
install-deps.sh|--help|0|out|
install-deps.sh|-h|0|out|
install-deps.sh|--no-such-option|2|err|--no-such-option
install-deps.sh|all|2|err|unexpected argument all
window-stress.sh|--help|0|out|
window-stress.sh|--no-such-option|2|err|--no-such-option
fuzz-table.sh|--help|0|out|
fuzz-table.sh|--no-such-option|2|err|--no-such-option"

while IFS='|' read -r script arguments want stream said; do
    name="$script $arguments"
    : > "$work/calls"
    read -ra args <<< "$arguments"
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u JOBS PATH="$work/bin:/usr/bin:/bin" \
        timeout -s KILL 120 bash "$tree/scripts/$script" "${args[@]}") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    other=out
    [ "$stream" = out ] && other=err
    if [ "$status" -ne "$want" ]; then
        fail "$name: exit status $status, expected $want"
    elif [ -s "$work/calls" ]; then
        fail "$name: started $(head -3 "$work/calls" | tr '\n' ';')"
    elif ! grep -q '^usage: ' "$work/$stream"; then
        fail "$name: no usage on standard $stream"
    elif [ -n "$said" ] && ! grep -qF -- "$said" "$work/err"; then
        fail "$name: standard error does not say: $said"
    elif [ -s "$work/$other" ]; then
        fail "$name: standard $other is not empty: $(head -c 200 "$work/$other")"
    fi
done <<< "$table"

[ "$failures" -eq 0 ] || exit 1
echo PASS
