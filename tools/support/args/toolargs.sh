# The rules of tools/support/args/CommandLine.h for the shell scripts under tools/, which take
# operands only. Sourced at the top of a script that has set `usage` (its "usage: ..." line) and
# `help` (what --help prints after it), it reads the script's arguments: "-h" and "--help" print
# the usage and the help on standard output and end the script with status 0; any other argument
# that starts with "-" is an unknown option, named on standard error with the usage, and ends it
# with status 2 before anything is written; "-" alone is an operand, and "--" ends the options (it
# is dropped, and every argument after it is an operand). The script's positional parameters are
# then its operands alone.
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
