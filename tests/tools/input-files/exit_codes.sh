#!/usr/bin/env bash
# Tools never exit 0 with nothing or garbage: one case a line, with the exit status and a pattern
# (extended regex) that standard error must hold ("" for none). An XML text that is empty, random
# bytes or cut short gives no tree; a library file of random bytes is no library; a bitmap whose
# run-length codes are cut short is converted as far as they go and says so with its own status,
# 3, one whose plain rows are cut short can hold no picture of its size and is refused, one cut
# inside its headers says so; a CCF picture too large is named with the limit; empty books are
# named, and a container that does not open names its cause on the first line; a cut or damaged
# MP3 gives 3 from both decoders; a tune that cannot be read is named with the cause, and the
# player's messages go to standard error after the tune's name; a font that does not open is named
# with the cause; a bit-field bitmap without its masks is refused, and an output name of a picture
# format kipconvert does not write is a bad argument; a picture ccfgen cannot read is a refused
# input, not a bad argument.
# usage: exit_codes.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PLATFORM_INSTALL_DIR="$bin"
export PLATFORM_SD_CARD= PLATFORM_CF_CARD=
mkdir -p "$HOME"
failures=0

# 4 KiB of bytes from a fixed linear congruential generator (x = x * 1103515245 + 12345 mod 2^31,
# starting at 12345; each byte is bits 16-23 of x), kept as a file: made in the shell, it took
# thousands of processes.
cp "$src/tests/tools/input-files/random.bin" "$work/random.bin"
: > "$work/empty"
xml="$src/tools/samples/src/kazemachi/shou1.xml"
size=$(stat -c %s "$xml")
for percent in 25 50 75; do
    head -c $((size * percent / 100)) "$xml" > "$work/cut$percent.xml"
done
# A tune line, a line that is none (a relative path) and one that is not UTF-8.
printf '/m/a.mp3\tA\t\t\t\t1\t1\t0\t\nm/b.mp3\tB\t\n/m/\203\145.mp3\tC\t\n' > "$work/mixed.library"
head -c 300 "$src/fuzz/corpus/bmp/im_rgb24.bmp" > "$work/cut24.bmp"
head -c 1140 "$src/fuzz/corpus/bmp/im_rle8.bmp" > "$work/cutrle8.bmp"
head -c 30 "$src/fuzz/corpus/bmp/im_rgb24.bmp" > "$work/cuthead.bmp"

check() {
    local want=$1 pattern=$2
    shift 2
    timeout -s KILL 300 "$@" > "$work/out" 2> "$work/err" < /dev/null
    local status=$?
    if [ "$status" -ne "$want" ]; then
        echo "FAIL: $*: exit status $status, expected $want"
    elif [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$work/err"; then
        echo "FAIL: $*: standard error does not say: $pattern"
    else
        return 0
    fi
    sed 's/^/    /' "$work/err" | head -5
    failures=$((failures + 1))
}

check 1 'empty: the file is empty' "$bin/xmltree-dump" "$work/empty"
check 1 'random.bin: is not UTF-8 text' "$bin/xmltree-dump" "$work/random.bin"
for percent in 25 50 75; do
    check 1 "cut$percent.xml: ends inside .*the text is cut short" "$bin/xmltree-dump" "$work/cut$percent.xml"
done
check 0 '' "$bin/xmltree-dump" "$xml"
[ ! -s "$work/out" ] && echo "FAIL: xmltree-dump printed no tree of a whole text" && failures=$((failures + 1))
# Several files: the whole ones print, the exit status tells of the one refused.
check 1 'cut50.xml' "$bin/xmltree-dump" "$xml" "$work/cut50.xml"
grep -q "^== $xml\$" "$work/out" || { echo "FAIL: the whole text of two was not printed"; failures=$((failures + 1)); }
grep -q "cut50" "$work/out" && { echo "FAIL: a tree of the cut text was printed"; failures=$((failures + 1)); }

check 1 'random.bin: not a library file' "$bin/tunedeck-library" list --library "$work/random.bin"
[ -s "$work/out" ] && echo "FAIL: tunes were listed from random bytes" && failures=$((failures + 1))
check 0 'mixed.library: lines that are no tune, skipped: 2' "$bin/tunedeck-library" list --library "$work/mixed.library"
[ "$(cut -f1 "$work/out")" = /m/a.mp3 ] || { echo "FAIL: the tune of a mixed file was not listed"; failures=$((failures + 1)); }
check 0 '' "$bin/tunedeck-library" list --library "$work/empty"

check 1 'needs 499 bytes of pixels, but the file holds 246' "$bin/kipconvert" "$work/cut24.bmp" "$work/cut24.ppm"
[ -e "$work/cut24.ppm" ] && { echo "FAIL: a refused bitmap was written"; failures=$((failures + 1)); }
check 1 'cuthead.bmp: the file ends inside its headers' "$bin/kipconvert" "$work/cuthead.bmp" "$work/cuthead.ppm"
check 3 'cutrle8.bmp: the bitmap is cut short' "$bin/kipconvert" "$work/cutrle8.bmp" "$work/cutrle8.ppm"
[ -s "$work/cutrle8.ppm" ] || { echo "FAIL: nothing was written of cut codes"; failures=$((failures + 1)); }
check 0 '' "$bin/kipconvert" "$src/fuzz/corpus/bmp/im_rgb24.bmp" "$work/whole.ppm"
check 1 'empty: the file is empty, not a picture' "$bin/kipconvert" "$work/empty" "$work/empty.ppm"
# Bit fields whose pixels start where the three mask words belong: no mask, so no colour, is known.
check 1 'no_room_for_masks.bmp: a bit-field BMP without its three mask words' \
    "$bin/kipconvert" "$src/fuzz/corpus/bmp/bitfields_no_room_for_masks.bmp" "$work/masks.ppm"
[ -e "$work/masks.ppm" ] && { echo "FAIL: a bitmap without its masks was written"; failures=$((failures + 1)); }
for name in out.png out.GIF out.tiff.gz; do
    check 2 "$name: \\.[a-z]+ names a picture format kipconvert does not write" \
        "$bin/kipconvert" "$src/fuzz/corpus/bmp/im_grey.bmp" "$work/$name"
    [ -e "$work/$name" ] && { echo "FAIL: kipconvert wrote $name"; failures=$((failures + 1)); }
done
check 1 'random.bin: ' "$bin/ccfgen" jbig2 "$work/random.bin" "$work/random.jb2"
check 1 'random.bin: ' "$bin/ccfgen" planes "$work/random.bin" "$work/random.bin.planes"
check 1 'empty: the file is empty, not a CCF picture' "$bin/ccfdecode" "$work/empty" "$work/empty.pgm"
# A picture whose header asks for one column more than 4096 x 4096 pixels, the most the decoder
# takes: named with its size and the limit.
cp "$src/fuzz/corpus/ccf_decode/grey_v100_20x12.ccf" "$work/large.ccf"
printf '\000\000\020\001\000\000\020\000' | dd of="$work/large.ccf" bs=1 seek=15 conv=notrunc 2>/dev/null
check 1 'large.ccf: a picture of 4097 x 4096: more than 16777216 pixels, the most this decoder takes' \
    "$bin/ccfdecode" "$work/large.ccf" "$work/large.pgm"

check 1 'empty: cannot open: the file is empty, not a book container' "$bin/tlfdump" "$work/empty"
cp "$work/empty" "$work/empty.TLF"
check 1 '^ファイルが空です。$' "$bin/render-page" "$work/empty.TLF" "$work/empty.png"
check 1 'cannot open: is a folder' "$bin/tlfdump" "$work"
# A container that does not open is named with the cause on the first line.
head -c 200 "$src/fuzz/corpus/container/v200-sha1.tlf" > "$work/cut.tlf"
check 1 '' "$bin/tlfdump" "$work/cut.tlf"
head -1 "$work/err" | grep -qE -- "^tlfdump: $work/cut.tlf: cannot open: .+ \(status -[0-9]+\)\$" \
    || { echo "FAIL: tlfdump: the first line does not name the book and the cause"; failures=$((failures + 1)); }

# A cut or damaged MP3: both decoders exit 3 and say so, the WAV holding what could be decoded.
mp3s="$src/fuzz/corpus/mp3stream"
for decoder in mp3towav mp3framedec; do
    check 3 'truncated_inside_frame.mp3: the audio data ends inside a frame.*cut short' \
        "$bin/$decoder" "$mp3s/truncated_inside_frame.mp3" "$work/cut.wav"
    [ -s "$work/cut.wav" ] || { echo "FAIL: $decoder wrote nothing of a cut MP3"; failures=$((failures + 1)); }
    check 3 'damaged_zeros_inside.mp3: .*lost' "$bin/$decoder" "$mp3s/damaged_zeros_inside.mp3" "$work/damaged.wav"
    check 0 '' "$bin/$decoder" "$mp3s/stereo_vbr_header.mp3" "$work/whole.wav"
done
# A tune that is missing (or may not be read) is named with the cause, which the player's own
# message leaves out.
check 1 'none.mp3: no such file' env PLATFORM_AUDIO="wav:$work/play.wav,fast" "$bin/tunedeck-play" "$work/none.mp3"
check 1 "^tunedeck-play: $work/none.mp3: msg 5 " env PLATFORM_AUDIO="wav:$work/play.wav,fast" \
    "$bin/tunedeck-play" "$work/none.mp3"
check 1 "^tunedeck-play: $work/random.bin: msg 6 .*No appropriate decoder" \
    env PLATFORM_AUDIO="wav:$work/play.wav,fast" "$bin/tunedeck-play" "$work/random.bin"
grep -q 'msg' "$work/out" && { echo "FAIL: tunedeck-play printed a message on standard output"; failures=$((failures + 1)); }
# The font tecwriter draws from: every cause named (a FIFO is refused unopened, never waited on).
mkfifo "$work/fifo.ttf"
check 1 'cannot open font .*none.ttf: no such file' "$bin/tecwriter" --font "$work/none.ttf" --sizes 12 --dump 65
check 1 'cannot open font .*fifo.ttf: is a FIFO' "$bin/tecwriter" --font "$work/fifo.ttf" --sizes 12 --dump 65
check 1 'cannot open font .*empty: the file is empty, not a font file' \
    "$bin/tecwriter" --font "$work/empty" --sizes 12 --dump 65
check 1 'cannot open font .*random.bin: not a font file' "$bin/tecwriter" --font "$work/random.bin" --sizes 12 --dump 65
# Root reads a file of mode 000 unless the capabilities that let it are dropped.
unprivileged=()
[ "$(id -u)" -eq 0 ] && unprivileged=(setpriv --bounding-set=-dac_override,-dac_read_search)
cp "$mp3s/tagged_cbr.mp3" "$work/locked.mp3"
chmod 000 "$work/locked.mp3"
check 1 'locked.mp3: cannot be read: Permission denied' "${unprivileged[@]}" \
    env PLATFORM_AUDIO="wav:$work/play.wav,fast" "$bin/tunedeck-play" "$work/locked.mp3"
[ "$failures" -eq 0 ] || exit 1
echo PASS
