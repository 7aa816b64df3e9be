#!/usr/bin/env bash
# Every tool that reads an input file, against what must never be read as one: a FIFO (the open
# would block for ever), /dev/zero (it never ends), a folder and a sparse file of 2 GiB (no disk,
# but gigabytes to read). Each must end, exit 1-3 and say on standard error which input it refused
# and why. Then each opens a good input whose name is Shift_JIS bytes ("テスト"), not UTF-8.
# A run that hangs is killed at a generous deadline and fails; times are printed, never asserted.
# usage: refusal_table.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PLATFORM_INSTALL_DIR="$bin"
export PLATFORM_SD_CARD= PLATFORM_CF_CARD= PLATFORM_AUDIO="wav:$work/play.wav,fast"
mkdir -p "$HOME"
deadline=300
failures=0

# A small library file and greymap of our own; the other good inputs are the project's fixtures.
printf '/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n' > "$work/good.library"
{ printf 'P5\n4 4\n255\n'; printf '\000\020\040\060%.0s' 1 2 3 4; } > "$work/good.pgm"

tools="render-page mp3towav tunedeck-play mp3framedec tlfdump xmltree-dump ccfdecode kipconvert ccfgen
       tunedeck-library tlfwrite"

extension() {
    case $1 in
    render-page) echo txt ;;
    mp3towav | tunedeck-play | mp3framedec) echo mp3 ;;
    tlfdump) echo tlf ;;
    xmltree-dump) echo xml ;;
    ccfdecode) echo ccf ;;
    kipconvert) echo bmp ;;
    ccfgen) echo pgm ;;
    tunedeck-library) echo library ;;
    tlfwrite) echo json ;;
    esac
}

good_input() {
    case $1 in
    render-page) echo "$src/samples/Book_Files/KISSATEN.TXT" ;;
    mp3towav | tunedeck-play | mp3framedec) echo "$src/fuzz/corpus/mp3stream/tagged_cbr.mp3" ;;
    tlfdump) echo "$src/fuzz/corpus/container/v200-sha1.tlf" ;;
    xmltree-dump) echo "$src/tools/samples/src/kazemachi/shou1.xml" ;;
    ccfdecode) echo "$src/fuzz/corpus/ccf_decode/grey_v100_20x12.ccf" ;;
    kipconvert) echo "$src/fuzz/corpus/bmp/im_grey.bmp" ;;
    ccfgen) echo "$work/good.pgm" ;;
    tunedeck-library) echo "$work/good.library" ;;
    tlfwrite) echo "$src/tools/tlfwrite/seeds/book.json" ;;
    esac
}

# The command line that reads INPUT, outputs in the work folder.
command_for() {
    local tool=$1 input=$2
    case $tool in
    render-page) cmd=("$bin/render-page" "$input" "$work/out.png") ;;
    mp3towav) cmd=("$bin/mp3towav" "$input" "$work/out.wav") ;;
    tunedeck-play) cmd=("$bin/tunedeck-play" "$input") ;;
    mp3framedec) cmd=("$bin/mp3framedec" -q "$input" "$work/out.wav") ;;
    tlfdump) cmd=("$bin/tlfdump" "$input") ;;
    xmltree-dump) cmd=("$bin/xmltree-dump" "$input") ;;
    ccfdecode) cmd=("$bin/ccfdecode" "$input" "$work/out.pgm") ;;
    kipconvert) cmd=("$bin/kipconvert" "$input" "$work/out.ppm") ;;
    ccfgen) cmd=("$bin/ccfgen" planes "$input" "$work/out.bin") ;;
    tunedeck-library) cmd=("$bin/tunedeck-library" list --library "$input") ;;
    tlfwrite) cmd=("$bin/tlfwrite" "$work/out.tlf" "$input") ;;
    esac
}

# What the message says of a sparse file: refused by its size, or by content read from its start
# (formats without a largest size, and books the engine judges by their kind).
sparse_cause() {
    case $1 in
    render-page) echo '大きすぎます' ;;
    mp3towav | tunedeck-play) echo 'no MPEG audio frame in' ;;
    mp3framedec) echo 'no decodable frame' ;;
    tlfdump) echo 'cannot open|container|magic' ;;
    *) echo 'more than .* can be' ;;
    esac
}

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/err" | head -5
    failures=$((failures + 1))
}

# Runs the command with the deadline; sets status and seconds.
run() {
    local start end
    start=$(date +%s%N)
    timeout -s KILL "$deadline" "${cmd[@]}" > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    end=$(date +%s%N)
    seconds=$(printf '%d.%03d' $(((end - start) / 1000000000)) $(((end - start) / 1000000 % 1000)))
}

printf '%-17s %-10s %6s %8s\n' tool input status seconds
for tool in $tools; do
    ext=$(extension "$tool")
    mkfifo "$work/fifo.$ext"
    mkdir "$work/folder.$ext"
    : > "$work/sparse.$ext"
    truncate -s 2G "$work/sparse.$ext"
    for kind in fifo zero folder sparse; do
        case $kind in
        fifo) input="$work/fifo.$ext" cause='FIFO' ;;
        zero) input=/dev/zero cause='character device' ;;
        folder) input="$work/folder.$ext" cause='is a folder' ;;
        sparse) input="$work/sparse.$ext" cause=$(sparse_cause "$tool") ;;
        esac
        command_for "$tool" "$input"
        run
        printf '%-17s %-10s %6s %8s\n' "$tool" "$kind" "$status" "$seconds"
        if [ "$status" -eq 137 ]; then
            fail "$tool $kind: still running after ${deadline}s"
        elif [ "$status" -lt 1 ] || [ "$status" -gt 3 ]; then
            fail "$tool $kind: exit status $status"
        elif ! grep -qF -- "$input" "$work/err"; then
            fail "$tool $kind: the message does not name $input"
        elif ! grep -qE -- "$cause" "$work/err"; then
            fail "$tool $kind: the message does not say: $cause"
        fi
    done
    rm -rf "$work/fifo.$ext" "$work/folder.$ext" "$work/sparse.$ext"

    sjis="$work/$(printf '\203\145\203\130\203\147').$ext"
    cp "$(good_input "$tool")" "$sjis"
    command_for "$tool" "$sjis"
    run
    printf '%-17s %-10s %6s %8s\n' "$tool" "Shift_JIS" "$status" "$seconds"
    [ "$status" -eq 0 ] || fail "$tool: a Shift_JIS name: exit status $status"
    rm -f "$sjis"
done
[ "$failures" -eq 0 ] || exit 1
echo PASS
