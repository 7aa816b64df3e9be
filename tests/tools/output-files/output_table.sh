#!/usr/bin/env bash
# Every tool that writes a file, against what its output must never be and what may happen while
# it writes. One case a line of the table: the output named as an input (directly, through a
# symbolic link, or a second name), a FIFO (the write would block for ever), /dev/full, a folder,
# a file system with no room left (where a mount namespace may be made); a new file under umask
# 077, an existing 0600 file, a symbolic link (written through); and SIGTERM, SIGINT and SIGHUP
# while the output's temporary is whole and not yet renamed. Each case checks the exit status,
# that inputs and refused targets are kept byte for byte, the modes, that no temporary is left,
# and that standard error names the file and the cause.
#
# The signal's moment is made without timing: the tool runs with a rename(2) that holds
# (tests/support/renamehold) and makes a marker file first; the signal is sent once the marker is
# there. Waits poll for a condition, with a generous deadline only as a hang guard.
#
# Tools that write into a folder (seed and picture generators): the held run tells the file they
# write first, whose place then holds the FIFO or a 0600 file; another file they write is a link.
# They also write into a folder whose name is not UTF-8 (Shift_JIS), making it where they make
# their folder.
# usage: output_table.sh BIN_DIR SOURCE_DIR HOLD_LIBRARY FONT TOOL
#   TOOL: one of file_tools or folder_tools below ("ccfgen-bench" and "ccfgen-all" are ccfgen's
#   bench and --all), or tunedeck-library
set -uo pipefail
bin=$1
src=$2
hold=$3
font=$4
tool=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PLATFORM_INSTALL_DIR="$bin"
export PLATFORM_SD_CARD= PLATFORM_CF_CARD=
mkdir -p "$HOME"
deadline=300
failures=0

fail() {
    echo "FAIL: $*"
    sed 's/^/    /' "$work/err" 2>/dev/null | head -5
    failures=$((failures + 1))
}

# ---- Inputs ---------------------------------------------------------------------------------
in="$work/in"
mkdir -p "$in/fonts"
cp "$src/samples/Book_Files/KISSATEN.TXT" "$in/book.txt"
cp "$src/fuzz/corpus/mp3stream/tagged_cbr.mp3" "$in/tune.mp3"
cp "$src/fuzz/corpus/container/v200-sha1.tlf" "$in/book.tlf"
cp "$src/fuzz/corpus/bmp/im_grey.bmp" "$in/pic.bmp"
# A CCF picture under a name ccfdecode takes as an output name, so that it can be named as both.
cp "$src/fuzz/corpus/ccf_decode/grey_v100_20x12.ccf" "$in/grey.pgm"
cp "$font" "$in/font.ttf"
cp "$bin/lib/fonts/IPAG12.TEC" "$in/fonts/IPAG12.TEC"
printf 'entry text' > "$in/entry.txt"
printf '{"version":"2.00","info":{"id":"ISBN:1","text1":"t"},"entries":[{"name":"t.txt","file":"entry.txt"}]}' \
    > "$in/m.json"
{ printf 'P4\n16 2\n'; printf '\125\252\252\125'; } > "$in/page.pbm"

sum() { cksum < "$1"; }
printf old > "$work/old"
is_old() { cmp -s "$work/old" "$1"; }
declare -A input_sums
for f in "$in"/* "$in"/fonts/*; do
    [ -f "$f" ] && input_sums[$f]=$(sum "$f")
done
inputs_kept() {
    local f
    for f in "${!input_sums[@]}"; do
        [ "$(sum "$f")" = "${input_sums[$f]}" ] || { fail "$1: the input $f was changed"; return 1; }
    done
}

# Files under a folder whose names end as a writer's temporary does (".XXXXXX", not all lower case).
temporaries() {
    find "$1" -type f 2>/dev/null | while read -r f; do
        suffix=${f##*.}
        [ "${#suffix}" -eq 6 ] && [[ $suffix =~ ^[A-Za-z0-9]+$ ]] && [[ ! $suffix =~ ^[a-z]+$ ]] && echo "$f"
    done
}

# A name of 255 bytes, the most a folder entry takes, ending in ".EXT".
long_name() {
    local stem
    stem=$(printf "%$((254 - ${#1}))s" '' | tr ' ' L)
    echo "$stem.$1"
}

# ---- Running --------------------------------------------------------------------------------
run() {
    timeout -s KILL "$deadline" "${cmd[@]}" > "$work/out" 2> "$work/err" < /dev/null
    status=$?
}

wait_for() { # CONDITION-COMMAND... ; false when the deadline passed or the tool ended first
    local end=$((SECONDS + deadline))
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || "$@" || return 1
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}
ended() { ! kill -0 "$pid" 2>/dev/null; }

# Runs the command with renames under FOLDER held, sends SIGNAL once one is held; sets status.
# (Called with the shell's standard error put away: its notice of a job ended by a signal is no
# part of the log.)
run_held() {
    local folder=$1 signal=$2 marker="$work/held"
    rm -f "$marker"
    # A background job of a shell without job control would start with SIGINT ignored (and so
    # would anything started by a process that ignores it): the tool gets the default actions,
    # as from a terminal.
    env --default-signal=HUP,INT,TERM LD_PRELOAD="$hold" LUMEN_HOLD_RENAME_IN="$folder" \
        LUMEN_HOLD_MARKER="$marker" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" \
        "${cmd[@]}" > "$work/out" 2> "$work/err" < /dev/null &
    pid=$!
    if ! wait_for test -e "$marker"; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=-1
        return 1
    fi
    kill "-$signal" "$pid"
    if ! wait_for ended; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        status=-2
        return 1
    fi
    wait "$pid" 2>/dev/null
    status=$?
}

signal_status() { echo $((128 + $(kill -l "$1"))); }

# Runs the command in a mount namespace of its own where FOLDER is a file system with no room
# left (a one-page tmpfs holding a one-page file); sets status, and `left` to what the folder then
# holds besides that file. False when this system lets no user make such a namespace.
full_file_system() {
    unshare -rm true 2> /dev/null || return 1
    local folder=$1
    # shellcheck disable=SC2016 # expanded by the inner shell
    timeout -s KILL "$deadline" unshare -rm bash -c '
        folder=$1 listing=$2
        shift 2
        mount -t tmpfs -o size=4k tmpfs "$folder" || exit 125
        head -c 4096 /dev/zero > "$folder/filler" 2> /dev/null
        "$@"
        status=$?
        ls -A "$folder" | grep -vx filler > "$listing"
        exit $status' full "$folder" "$work/left" "${cmd[@]}" > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    left=$(cat "$work/left" 2> /dev/null)
    [ "$status" -ne 125 ]
}

# ---- Tools writing one file -----------------------------------------------------------------
# The command line writing OUT, the extension its output takes, and the input it reads (none for
# generators without one).
file_tools="render-page mp3towav mp3framedec tlfwrite ccfgen ccfdecode tlfdump kipconvert mp3tablegen
            tecwriter fontsheet ccfgen-bench"
extension() {
    case $1 in
    render-page | fontsheet) echo png ;;
    mp3towav | mp3framedec) echo wav ;;
    tlfwrite) echo tlf ;;
    ccfgen) echo jb2 ;;
    ccfdecode) echo pgm ;;
    tlfdump) echo bin ;;
    kipconvert) echo ppm ;;
    mp3tablegen) echo cpp ;;
    tecwriter) echo TEC ;;
    ccfgen-bench) echo ccf ;;
    esac
}
input_of() {
    case $1 in
    render-page) echo "$in/book.txt" ;;
    mp3towav | mp3framedec) echo "$in/tune.mp3" ;;
    tlfwrite) echo "$in/m.json" ;;
    ccfgen) echo "$in/page.pbm" ;;
    ccfdecode) echo "$in/grey.pgm" ;;
    tlfdump) echo "$in/book.tlf" ;;
    kipconvert) echo "$in/pic.bmp" ;;
    tecwriter) echo "$in/font.ttf" ;;
    fontsheet) echo "$in/fonts/IPAG12.TEC" ;;
    esac
}
command_writing() {
    local tool=$1 out=$2
    case $tool in
    render-page) cmd=("$bin/render-page" "$in/book.txt" "$out") ;;
    mp3towav) cmd=("$bin/mp3towav" "$in/tune.mp3" "$out") ;;
    mp3framedec) cmd=("$bin/mp3framedec" -q "$in/tune.mp3" "$out") ;;
    tlfwrite) cmd=("$bin/tlfwrite" "$out" "$in/m.json") ;;
    ccfgen) cmd=("$bin/ccfgen" jbig2 "$in/page.pbm" "$out") ;;
    ccfdecode) cmd=("$bin/ccfdecode" "$in/grey.pgm" "$out") ;;
    tlfdump) cmd=("$bin/tlfdump" "$in/book.tlf" --extract README "$out") ;;
    kipconvert) cmd=("$bin/kipconvert" "$in/pic.bmp" "$out") ;;
    mp3tablegen) cmd=("$bin/mp3tablegen" "$out") ;;
    tecwriter) cmd=("$bin/tecwriter" --font "$in/font.ttf" --sizes 12 --set ascii --output "$out") ;;
    fontsheet) cmd=("$bin/fontsheet" --fonts "$in/fonts" "$out") ;;
    ccfgen-bench) cmd=("$bin/ccfgen" bench "$out") ;;
    esac
}

# A refusal: exit 1, the target as it was, the message naming OUT and the cause.
expect_refused() {
    local name=$1 out=$2 cause=$3
    if [ "$status" -ne 1 ]; then
        fail "$name: exit status $status, expected 1"
    elif ! grep -qF -- "cannot write $out: " "$work/err"; then
        fail "$name: the message does not name $out"
    elif ! grep -qE -- "$cause" "$work/err"; then
        fail "$name: the message does not say: $cause"
    fi
}
expect_written() {
    local name=$1 file=$2 mode=$3
    if [ "$status" -ne 0 ]; then
        fail "$name: exit status $status, expected 0"
    elif [ ! -s "$file" ] || is_old "$file"; then
        fail "$name: $file was not written"
    elif [ "$(stat -c %a "$file")" != "$mode" ]; then
        fail "$name: $file has mode $(stat -c %a "$file"), expected $mode"
    fi
}
expect_nothing_left() {
    local name=$1 folder=$2 left
    left=$(temporaries "$folder")
    [ -z "$left" ] || fail "$name: left behind: $left"
}

file_cases() {
    local tool=$1 ext input
    ext=$(extension "$tool")
    input=$(input_of "$tool")
    local c="$work/case-$tool"
    rm -rf "$c"
    mkdir -p "$c"

    if [ -n "$input" ]; then
        local -a named=("$input" "$c/link-to-input.$ext")
        ln -s "$input" "$c/link-to-input.$ext"
        # A second name of the input (a hard link), and for tlfwrite a file its manifest names.
        ln "$input" "$c/second-name.$ext"
        named+=("$c/second-name.$ext")
        [ "$tool" = tlfwrite ] && named+=("$in/entry.txt")
        for out in "${named[@]}"; do
            command_writing "$tool" "$out"
            run
            expect_refused "$tool as its input ($out)" "$out" "is the same file as the input"
        done
        inputs_kept "$tool as its input"
        [ -L "$c/link-to-input.$ext" ] || fail "$tool: the link to the input is no link now"
        expect_nothing_left "$tool as its input" "$work/in"
    fi

    mkfifo "$c/fifo.$ext"
    ln -s /dev/full "$c/full.$ext"
    mkdir "$c/folder.$ext"
    local kind out cause
    for kind in fifo full folder; do
        out="$c/$kind.$ext"
        case $kind in
        fifo) cause='is a FIFO \(named pipe\)' ;;
        full) cause='is a character device' ;;
        folder) cause='is a folder' ;;
        esac
        command_writing "$tool" "$out"
        run
        expect_refused "$tool to a $kind" "$out" "$cause"
    done
    [ -p "$c/fifo.$ext" ] || fail "$tool: the FIFO is no FIFO now"

    # A file system that is full: the write fails, named with its cause, and nothing is left.
    mkdir "$c/full-fs"
    command_writing "$tool" "$c/full-fs/out.$ext"
    if full_file_system "$c/full-fs"; then
        if [ "$status" -ne 1 ]; then
            fail "$tool on a full file system: exit status $status, expected 1"
        elif ! grep -qE -- "$c/full-fs/out.$ext: .*No space left on device" "$work/err"; then
            fail "$tool on a full file system: the message does not name the output and the cause"
        fi
        [ -z "$left" ] || fail "$tool on a full file system: left behind: $left"
    else
        echo "SKIP: $tool on a full file system: no mount namespace may be made here"
    fi
    [ -z "$(ls -A "$c/folder.$ext")" ] || fail "$tool: something was written into the folder"

    command_writing "$tool" "$c/new.$ext"
    (umask 077 && exec "${cmd[@]}") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    expect_written "$tool under umask 077" "$c/new.$ext" 600

    printf old > "$c/private.$ext"
    chmod 600 "$c/private.$ext"
    command_writing "$tool" "$c/private.$ext"
    run
    expect_written "$tool over a 0600 file" "$c/private.$ext" 600

    mkdir -p "$c/elsewhere"
    printf old > "$c/elsewhere/target.$ext"
    chmod 640 "$c/elsewhere/target.$ext"
    ln -s "$c/elsewhere/target.$ext" "$c/link.$ext"
    command_writing "$tool" "$c/link.$ext"
    run
    expect_written "$tool through a link" "$c/elsewhere/target.$ext" 640
    [ -L "$c/link.$ext" ] || fail "$tool: the link was replaced by a file"
    expect_nothing_left "$tool" "$c"

    # A name as long as a folder entry may be (255 bytes) leaves no room for ".XXXXXX" after it:
    # written all the same, new and over an old file, and a signal while it is held leaves the
    # old file and nothing else.
    local long
    long=$(long_name "$ext")
    mkdir -p "$c/long" "$c/long-held"
    command_writing "$tool" "$c/long/$long"
    (umask 077 && exec "${cmd[@]}") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    expect_written "$tool to a 255-byte name" "$c/long/$long" 600
    printf old > "$c/long/$long"
    chmod 640 "$c/long/$long"
    run
    expect_written "$tool over a 255-byte name" "$c/long/$long" 640
    expect_nothing_left "$tool to a 255-byte name" "$c/long"
    printf old > "$c/long-held/$long"
    command_writing "$tool" "$c/long-held/$long"
    if ! run_held "$c/long-held" TERM 2>/dev/null; then
        fail "$tool SIGTERM to a 255-byte name: $([ "$status" -eq -1 ] && echo 'no rename was reached' || echo 'still running after the signal')"
    else
        is_old "$c/long-held/$long" || fail "$tool SIGTERM to a 255-byte name: the old output was changed"
        [ "$(ls -A "$c/long-held")" = "$long" ] || fail "$tool SIGTERM to a 255-byte name: files left: $(ls -A "$c/long-held")"
    fi

    local signal
    for signal in TERM INT HUP; do
        local h="$c/held-$signal"
        mkdir -p "$h"
        printf old > "$h/out.$ext"
        command_writing "$tool" "$h/out.$ext"
        if ! run_held "$h" "$signal" 2>/dev/null; then
            fail "$tool SIG$signal: $([ "$status" -eq -1 ] && echo 'no rename was reached' || echo 'still running after the signal')"
            continue
        fi
        [ "$status" -eq "$(signal_status "$signal")" ] || fail "$tool SIG$signal: exit status $status"
        is_old "$h/out.$ext" || fail "$tool SIG$signal: the old output was changed"
        expect_nothing_left "$tool SIG$signal" "$h"
        [ "$(find "$h" -type f | wc -l)" -eq 1 ] || fail "$tool SIG$signal: files left: $(ls -A "$h")"
    done
    inputs_kept "$tool"
}

# ---- Tools writing into a folder ------------------------------------------------------------
folder_tools="jbig2seeds maindocseeds imageseeds recordseeds skin-preview skin-pics tunedeck-pics
              dsptables ccfgen-all"
command_into() {
    local tool=$1 dir=$2
    case $tool in
    recordseeds) cmd=("$bin/recordseeds" "$dir/options" "$dir/userdata") ;;
    ccfgen-all) cmd=("$bin/ccfgen" --all "$dir") ;;
    *) cmd=("$bin/$tool" "$dir") ;;
    esac
}
# The folders a tool expects to be there.
prepare_folder() {
    local tool=$1 dir=$2
    mkdir -p "$dir"
    if [ "$tool" = dsptables ]; then
        (cd "$src" && find reader/dsp -type d) | while read -r d; do mkdir -p "$dir/$d"; done
    fi
}

# The tools that make their output folder when it is not there.
makes_folder() {
    case $1 in
    imageseeds | recordseeds | skin-preview | skin-pics | tunedeck-pics | ccfgen-all) return 0 ;;
    *) return 1 ;;
    esac
}

folder_cases() {
    local tool=$1 c="$work/case-$tool" d first other
    rm -rf "$c"
    mkdir -p "$c/elsewhere"

    # A folder named in Shift_JIS ("テスト", as a card written on the handheld holds): taken by its
    # bytes, made when the tool makes its folder, and written into; no other folder appears.
    local sjis=$'\x83\x65\x83\x58\x83\x67'
    d="$c/sjis/$sjis"
    mkdir -p "$c/sjis"
    makes_folder "$tool" || prepare_folder "$tool" "$d"
    command_into "$tool" "$d"
    run
    if [ "$status" -ne 0 ]; then
        fail "$tool into a Shift_JIS-named folder: exit status $status"
    elif [ -z "$(find "$d" -type f 2>/dev/null)" ]; then
        fail "$tool into a Shift_JIS-named folder: nothing written into it"
    elif [ "$(ls -A "$c/sjis")" != "$sjis" ]; then
        fail "$tool into a Shift_JIS-named folder: other folders made: $(ls -A "$c/sjis" | od -c | head -2)"
    fi

    # Into an empty folder under umask 077: every file made is 0600.
    d="$c/umask"
    prepare_folder "$tool" "$d"
    command_into "$tool" "$d"
    (umask 077 && exec "${cmd[@]}") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    [ "$status" -eq 0 ] || { fail "$tool under umask 077: exit status $status"; return; }
    [ -n "$(find "$d" -type f)" ] || { fail "$tool: wrote nothing"; return; }
    other=$(find "$d" -type f ! -perm 600 | head -1)
    [ -z "$other" ] || fail "$tool under umask 077: $other has mode $(stat -c %a "$other")"

    # A signal while the first file's temporary is whole: nothing is left. The hold tells which
    # file the tool writes first (the rename's target, on the marker's second line).
    local signal
    for signal in TERM INT HUP; do
        d="$c/held-$signal"
        prepare_folder "$tool" "$d"
        command_into "$tool" "$d"
        if ! run_held "$d" "$signal" 2>/dev/null; then
            fail "$tool SIG$signal: $([ "$status" -eq -1 ] && echo 'no rename was reached' || echo 'still running after the signal')"
            continue
        fi
        first=$(sed -n 2p "$work/held")
        first=${first#"$d"/}
        [ "$status" -eq "$(signal_status "$signal")" ] || fail "$tool SIG$signal: exit status $status"
        local left
        left=$(find "$d" -type f | head -3)
        [ -z "$left" ] || fail "$tool SIG$signal: left behind: $left"
    done
    [ -n "$first" ] || return
    other=$(cd "$c/umask" && find . -type f | sort | grep -vxF "./$first" | tail -1)
    other=${other#./}
    [ -n "$other" ] || { fail "$tool: wrote one file only; the table wants two"; return; }

    # A FIFO in the first file's place is refused, by name and cause.
    d="$c/fifo"
    prepare_folder "$tool" "$d"
    mkdir -p "$(dirname "$d/$first")"
    mkfifo "$d/$first"
    command_into "$tool" "$d"
    run
    expect_refused "$tool with a FIFO at $first" "$d/$first" 'is a FIFO \(named pipe\)'
    [ -p "$d/$first" ] || fail "$tool: the FIFO is no FIFO now"

    # The first file there already as 0600 keeps its mode; another is a link, written through.
    d="$c/kept"
    prepare_folder "$tool" "$d"
    mkdir -p "$(dirname "$d/$first")" "$(dirname "$d/$other")"
    printf old > "$d/$first"
    chmod 600 "$d/$first"
    printf old > "$c/elsewhere/target"
    chmod 640 "$c/elsewhere/target"
    ln -s "$c/elsewhere/target" "$d/$other"
    command_into "$tool" "$d"
    run
    expect_written "$tool over a 0600 file" "$d/$first" 600
    expect_written "$tool through a link" "$c/elsewhere/target" 640
    [ -L "$d/$other" ] || fail "$tool: the link was replaced by a file"
    expect_nothing_left "$tool" "$c"
}

# ---- A tool rewriting the file it read -----------------------------------------------------
# tunedeck-library scan reads its library file and writes it back: the file is no input to
# guard, but the rest of the rule holds.
library_cases() {
    local c="$work/case-library" h signal
    mkdir -p "$c/elsewhere" "$in/music"
    cp "$in/tune.mp3" "$in/music/tune.mp3"
    scan_into() { cmd=("$bin/tunedeck-library" scan --sources other --other-dir "$in/music" --library "$1"); }
    # The file written over is a library (one tune line): one of no library's form would be kept
    # as a damaged file's copy beside it, as the player keeps it.
    printf '/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n' > "$work/old.library"

    mkfifo "$c/fifo.library"
    scan_into "$c/fifo.library"
    run
    [ "$status" -eq 1 ] || fail "tunedeck-library to a FIFO: exit status $status, expected 1"
    grep -qF -- "$c/fifo.library" "$work/err" || fail "tunedeck-library to a FIFO: the message does not name it"
    [ -p "$c/fifo.library" ] || fail "tunedeck-library: the FIFO is no FIFO now"

    scan_into "$c/new.library"
    (umask 077 && exec "${cmd[@]}") > "$work/out" 2> "$work/err" < /dev/null
    status=$?
    expect_written "tunedeck-library under umask 077" "$c/new.library" 600

    cp "$work/old.library" "$c/private.library"
    chmod 600 "$c/private.library"
    scan_into "$c/private.library"
    run
    expect_written "tunedeck-library over a 0600 file" "$c/private.library" 600

    # A library file whose name fills a folder entry (255 bytes) is written, and nothing is left.
    local long
    long=$(long_name library)
    mkdir -p "$c/long"
    cp "$work/old.library" "$c/long/$long"
    scan_into "$c/long/$long"
    run
    expect_written "tunedeck-library to a 255-byte name" "$c/long/$long" "$(stat -c %a "$work/old.library")"
    [ "$(ls -A "$c/long")" = "$long" ] || fail "tunedeck-library to a 255-byte name: files left: $(ls -A "$c/long")"

    cp "$work/old.library" "$c/elsewhere/target.library"
    chmod 640 "$c/elsewhere/target.library"
    ln -s "$c/elsewhere/target.library" "$c/link.library"
    scan_into "$c/link.library"
    run
    expect_written "tunedeck-library through a link" "$c/elsewhere/target.library" 640
    [ -L "$c/link.library" ] || fail "tunedeck-library: the link was replaced by a file"
    expect_nothing_left "tunedeck-library" "$c"

    for signal in TERM INT HUP; do
        h="$c/held-$signal"
        mkdir -p "$h"
        cp "$work/old.library" "$h/out.library"
        scan_into "$h/out.library"
        if ! run_held "$h" "$signal" 2>/dev/null; then
            fail "tunedeck-library SIG$signal: $([ "$status" -eq -1 ] && echo 'no rename was reached' || echo 'still running after the signal')"
            continue
        fi
        [ "$status" -eq "$(signal_status "$signal")" ] || fail "tunedeck-library SIG$signal: exit status $status"
        cmp -s "$work/old.library" "$h/out.library" || fail "tunedeck-library SIG$signal: the old library was changed"
        [ "$(ls -A "$h")" = out.library ] || fail "tunedeck-library SIG$signal: files left: $(ls -A "$h")"
    done
}

# ---- The table ------------------------------------------------------------------------------
if [[ " $(echo $file_tools) " == *" $tool "* ]]; then
    file_cases "$tool"
elif [[ " $(echo $folder_tools) " == *" $tool "* ]]; then
    folder_cases "$tool"
elif [ "$tool" = tunedeck-library ]; then
    library_cases
else
    echo "output_table.sh: no such tool in the table: $tool"
    exit 2
fi
[ "$failures" -eq 0 ] || exit 1
echo PASS
