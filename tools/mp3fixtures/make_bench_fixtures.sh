#!/bin/sh
# Longer streams for decoding-speed comparisons (bench/mp3_vs_mpg123.sh): 30 s of music-like
# signal (pink noise under a swept tone with tremolo, and clicks for short blocks), encoded with
# lame at common settings. Usage: make_bench_fixtures.sh OUTDIR
# Writes OUTDIR/<name>.mp3 and OUTDIR/manifest.txt (one name per line). Exits 77 when a tool is
# missing.
set -eu
usage="usage: make_bench_fixtures.sh OUTDIR"
help="Writes 30 s MP3 streams for decoding-speed comparisons into OUTDIR, and OUTDIR/manifest.txt.
Exits 77 when a tool is missing."
operands="OUTDIR"
. "$(dirname "$0")/../support/args/toolargs.sh"
out=$1
for tool in sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
mkdir -p "$out"
cd "$out"
: > manifest.tmp

sox -q -n -r 44100 -c 2 -b 16 music.wav synth 30 pinknoise synth 30 sine mix 110-5000 gain -10 tremolo 3 60
sox -q -n -r 44100 -c 2 -b 16 clicks.wav synth 30 square 6 gain -8 highpass 1500

# encode NAME SOURCE LAME-ARGS...
encode() {
    name=$1 src=$2
    shift 2
    lame --quiet --nohist "$@" "$src.wav" "$name.mp3.tmp"
    mv "$name.mp3.tmp" "$name.mp3"
    echo "$name" >> manifest.tmp
}

encode long_m1_cbr128_joint music -b 128 -m j
encode long_m1_cbr320_stereo music -b 320 -m s
encode long_m1_vbr2_joint music -V 2 -m j
encode long_m1_cbr192_transients clicks -b 192
encode long_m1_cbr96_mono music -b 96 -m m
encode long_lsf_cbr64_joint22 music -b 64 -m j --resample 22.05

rm -f ./*.wav
mv manifest.tmp manifest.txt
