# The rules of tools/support/args/CommandLine.h for the shell scripts under tools/, which take
# operands only. Sourced at the top of a script that has set `usage` (its "usage: ..." line) and
# `help` (what --help prints after it), it reads the script's arguments: "-h" and "--help" print
# the usage and the help on standard output and end the script with status 0; any other argument
# that starts with "-" is an unknown option, named on standard error with the usage, and ends it
# with status 2 before anything is written; "-" alone is an operand, and "--" ends the options (it
# is dropped, and every argument after it is an operand). The script's positional parameters are
# then its operands alone. A script that has also set `operands` (the names of the operands it
# takes, in order: "OUTDIR", "TLFWRITE OUT_DIR") gets exactly those: a missing one is named, as is
# one too many, on standard error with the usage, and the script ends with status 2.
toolargs_name=${0##*/}
toolargs_left=$#
toolargs_help=false
toolargs_ended=false
while [ "$toolargs_left" -gt 0 ]; do
    toolargs_arg=$1
    shift
    toolargs_left=$((toolargs_left - 1))
    if $toolargs_ended || [ "$toolargs_arg" = - ] || [ "${toolargs_arg#-}" = "$toolargs_arg" ]; then
        # Back at the end: once every argument has gone round, the operands stand in order.
        set -- "$@" "$toolargs_arg"
    elif [ "$toolargs_arg" = -- ]; then
        toolargs_ended=true
    elif [ "$toolargs_arg" = -h ] || [ "$toolargs_arg" = --help ]; then
        toolargs_help=true
    else
        printf '%s: unknown option %s\n%s\n(%s --help tells more)\n' "$toolargs_name" "$toolargs_arg" \
            "$usage" "$toolargs_name" >&2
        exit 2
    fi
done
if $toolargs_help; then
    printf '%s\n%s\n' "$usage" "$help"
    exit 0
fi
if [ -n "${operands+set}" ]; then
    toolargs_wanted=0
    toolargs_missing=
    # shellcheck disable=SC2154 # set by the script
    for toolargs_arg in $operands; do
        toolargs_wanted=$((toolargs_wanted + 1))
        if [ "$toolargs_wanted" -gt "$#" ]; then
            toolargs_missing="$toolargs_missing $toolargs_arg"
        fi
    done
    toolargs_problem=
    if [ -n "$toolargs_missing" ]; then
        toolargs_problem="missing$toolargs_missing"
    elif [ "$#" -gt "$toolargs_wanted" ]; then
        shift "$toolargs_wanted"
        toolargs_problem="unexpected argument $1"
    fi
    if [ -n "$toolargs_problem" ]; then
        printf '%s: %s\n%s\n(%s --help tells more)\n' "$toolargs_name" "$toolargs_problem" "$usage" \
            "$toolargs_name" >&2
        exit 2
    fi
fi
