#!/usr/bin/env bash
# Every command-line tool against the arguments a user gets wrong: "--help" and "-h" print the
# usage on standard output and exit 0; an unknown option prints it on standard error and exits 2,
# and so does a name that starts with "-" where a file goes (it is an option, never a file). Each
# case runs in an empty working folder, which must stay empty: nothing may be written into a
# folder named "--help". The unknown option goes among otherwise valid arguments, so that a tool
# that skipped it would go on and write. After "--" a "-"-led name is a file again: a tool of each
# kind (plain, Qt, Python) writes one. A tool that needs operands, run without any, prints its
# usage on standard error and exits 2 (never the shell's or the parser's own words), and run with
# only an unknown option names that option first.
# usage: argument_table.sh BIN_DIR SOURCE_DIR TOOL   (TOOL: a name of the table below)
set -uo pipefail
bin=$1
src=$2
only=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PLATFORM_INSTALL_DIR="$bin"
export PLATFORM_SD_CARD= PLATFORM_CF_CARD=
# A tune played would be written here, in the working folder.
export PLATFORM_AUDIO="wav:play.wav,fast"
mkdir -p "$HOME"
run="$work/run"
failures=0
found=0

in="$work/in"
mkdir -p "$in"
cp "$src/samples/Book_Files/KISSATEN.TXT" "$in/book.txt"
cp "$src/fuzz/corpus/mp3stream/tagged_cbr.mp3" "$in/tune.mp3"
cp "$src/fuzz/corpus/container/v200-sha1.tlf" "$in/book.tlf"
cp "$src/fuzz/corpus/bmp/im_grey.bmp" "$in/pic.bmp"
cp "$src/fuzz/corpus/ccf_decode/grey_v100_20x12.ccf" "$in/grey.ccf"
cp "$src/tools/samples/src/kazemachi/bookinfo.xml" "$in/text.xml"
printf 'entry text' > "$in/entry.txt"
printf '{"version":"2.00","info":{"id":"ISBN:1","text1":"t"},"entries":[{"name":"t.txt","file":"entry.txt"}]}' \
    > "$in/m.json"
printf '/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n' > "$in/tunes.library"
py="python3 $src/tools"
sh="sh $src/tools"

# One tool a line: its name | the command | valid arguments (what they write lands in the working
# folder) | the same with a "-"-led name where a file goes | what standard error says of that name
# ("" for the name itself) | for a few, arguments with "--" before a "-"-led name, and what they
# write.
table="\
ccfdecode|$bin/ccfdecode|$in/grey.ccf out.pgm|$in/grey.ccf -out.pgm||
ccfgen|$bin/ccfgen|bench out.ccf|bench -out.ccf||
dsptables|$bin/dsptables|.|-root||
fontsheet|$bin/fontsheet|out.png|-out.png||
imageseeds|$bin/imageseeds|seeds|-seeds||-- -seeds|-seeds/png_colour
jbig2seeds|$bin/jbig2seeds|.|-seeds||
kipconvert|$bin/kipconvert|$in/pic.bmp out.ppm|$in/pic.bmp -out.ppm||
maindocseeds|$bin/maindocseeds|.|-seeds||
mp3framedec|$bin/mp3framedec|$in/tune.mp3 out.wav|$in/tune.mp3 -out.wav||
mp3tablegen|$bin/mp3tablegen|out.cpp|-out.cpp||-- -out.cpp|-out.cpp
mp3towav|$bin/mp3towav|$in/tune.mp3 out.wav|$in/tune.mp3 -out.wav||
recordseeds|$bin/recordseeds|options users|-options users||
render-page|$bin/render-page|$in/book.txt out.png|$in/book.txt -out.png||
skin-pics|$bin/skin-pics|pics|-pics||
skin-preview|$bin/skin-preview|shots|-shots||
tecwriter|$bin/tecwriter|--sizes 12 --output out.TEC|--sizes 12 -out.TEC||
tlfdump|$bin/tlfdump|$in/book.tlf --extract README out.bin|$in/book.tlf --extract README -out.bin||
tlfwrite|$bin/tlfwrite|out.tlf $in/m.json|-out.tlf $in/m.json||
tunedeck-library|$bin/tunedeck-library|scan --sources none --library out.library|limit -tunes.library title:contain:A||
tunedeck-pics|$bin/tunedeck-pics|pics|-pics||
tunedeck-play|$bin/tunedeck-play|$in/tune.mp3|-tune.mp3||
xmltree-dump|$bin/xmltree-dump|$in/text.xml|-text.xml||
make_bmp_seeds.py|$py/bmpseeds/make_bmp_seeds.py|seeds|-seeds|error:|
make-seeds.py|$py/flipanimseeds/make-seeds.py|seeds|-seeds|error:|-- -seeds|-seeds/no-frames
make-link-seeds.py|$py/linkseeds/make-link-seeds.py|display links|-display links|error:|
make_xmltree_seeds.py|$py/xmltree-seeds/make_xmltree_seeds.py|seeds|-seeds||
expat_events.py|$py/xml-oracle/expat_events.py|$in/text.xml|-text.xml||
make-music.sh|$sh/music-samples/make-music.sh|music|-music||
make_fixtures.sh|$sh/mp3fixtures/make_fixtures.sh|fixtures|-fixtures||
make_bench_fixtures.sh|$sh/mp3fixtures/make_bench_fixtures.sh|fixtures|-fixtures||
make_booksound_seeds.sh|$sh/mp3fixtures/make_booksound_seeds.sh|seeds|-seeds||
make_sound_book.sh|$sh/mp3fixtures/make_sound_book.sh|book $bin/tlfwrite $bin/mp3framedec $in/m.json|-book $bin/tlfwrite $bin/mp3framedec $in/m.json||
make-container-seeds.sh|bash $src/tools/tlfwrite/seeds/make-container-seeds.sh|$bin/tlfwrite seeds|$bin/tlfwrite -seeds||-- $bin/tlfwrite -seeds|-seeds/v200-sha1.tlf"

# The tools whose operands may all be left out (a default output, or standard input).
optional_operands=" fontsheet make_xmltree_seeds.py expat_events.py "

# Runs one case in an empty working folder: sets status; the streams go to $work/out and $work/err.
run_case() {
    rm -rf "$run"
    mkdir "$run"
    (cd "$run" && exec timeout -s KILL 300 "$@") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
}

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/err" | head -5
    failures=$((failures + 1))
}

# STREAM must hold the usage and PATTERN (fixed text), the other stream nothing, the working
# folder nothing.
check() { # CASE WANT STREAM PATTERN
    local case=$1 want=$2 stream=$3 pattern=$4 other=out
    [ "$stream" = out ] && other=err
    if [ "$status" -ne "$want" ]; then
        fail "$case: exit status $status, expected $want"
    elif ! grep -q '^usage: ' "$work/$stream"; then
        fail "$case: no usage on standard $stream"
    elif [ -n "$pattern" ] && ! grep -qF -- "$pattern" "$work/$stream"; then
        fail "$case: standard $stream does not say: $pattern"
    elif [ -s "$work/$other" ]; then
        fail "$case: standard $other is not empty: $(head -c 200 "$work/$other")"
    elif [ -n "$(ls -A "$run")" ]; then
        fail "$case: the working folder holds $(ls -A "$run" | tr '\n' ' ')"
    fi
}

while IFS='|' read -r name command valid dashed said after made; do
    [ "$name" = "$only" ] || continue
    found=1
    read -ra tool <<< "$command"
    read -ra valid_args <<< "$valid"
    read -ra dashed_args <<< "$dashed"
    run_case "${tool[@]}" --help
    check "$name --help" 0 out ""
    cp "$work/out" "$work/help"
    run_case "${tool[@]}" -h
    check "$name -h" 0 out ""
    cmp -s "$work/help" "$work/out" || fail "$name: -h and --help print different texts"
    run_case "${tool[@]}" "${valid_args[@]}" --no-such-option
    check "$name ${valid_args[*]} --no-such-option" 2 err "--no-such-option"
    run_case "${tool[@]}" "${dashed_args[@]}"
    for arg in "${dashed_args[@]}"; do
        [[ $arg == -* ]] && dashed_name=$arg
    done
    check "$name ${dashed_args[*]}" 2 err "${said:-$dashed_name}"
    if [[ $optional_operands != *" $name "* ]]; then
        run_case "${tool[@]}"
        check "$name without arguments" 2 err ""
        run_case "${tool[@]}" --no-such-option
        check "$name --no-such-option without operands" 2 err "--no-such-option"
    fi
    [ -n "$after" ] || continue
    read -ra after_args <<< "$after"
    run_case "${tool[@]}" "${after_args[@]}"
    if [ "$status" -ne 0 ]; then
        fail "$name $after: exit status $status, expected 0"
    elif [ ! -e "$run/$made" ]; then
        fail "$name $after: $made was not written"
    fi
done <<< "$table"

[ "$found" -eq 1 ] || { echo "FAIL: no tool $only in the table"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo PASS
