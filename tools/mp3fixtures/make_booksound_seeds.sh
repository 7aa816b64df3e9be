#!/bin/sh
# Seeds of the booksound fuzz target: short sounds as a book carries them (LSF mono and stereo,
# MPEG-1 stereo and mono at 48 and 32 kHz, one cut short), each behind the byte that sets the
# target's read size. Usage: make_booksound_seeds.sh OUTDIR. Exits 77 when a tool is missing.
set -eu
usage="usage: make_booksound_seeds.sh OUTDIR"
help="Writes the seeds of the booksound fuzz target into OUTDIR. Exits 77 when a tool is missing."
operands="OUTDIR"
. "$(dirname "$0")/../support/args/toolargs.sh"
out=$1
for tool in sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seed NAME READBYTE RATE CHANNELS LAME-MODE BITRATE SYNTH...
seed() {
    name=$1 readbyte=$2 rate=$3 channels=$4 mode=$5 bitrate=$6
    shift 6
    sox -q -n -r "$rate" -c "$channels" -b 16 "$work/$name.wav" synth 0.15 "$@"
    lame --quiet -m "$mode" -b "$bitrate" "$work/$name.wav" "$work/$name.mp3"
    { printf "\\$(printf '%03o' "$readbyte")"; cat "$work/$name.mp3"; } > "$out/$name.tmp"
    mv "$out/$name.tmp" "$out/$name"
}

seed lsf_mono_22050 255 22050 1 m 32 sine 440
seed lsf_stereo_24000 3 24000 2 j 48 sine 300 sine 900
seed mpeg1_stereo_44100 255 44100 2 s 96 square 200 vol 0.9
seed mpeg1_mono_48000 1 48000 1 m 64 sine 1000
seed mpeg1_joint_32000 0 32000 2 j 48 pinknoise
# The last frame cut in half.
head -c 700 "$out/mpeg1_stereo_44100" > "$out/mpeg1_cut.tmp" && mv "$out/mpeg1_cut.tmp" "$out/mpeg1_cut"
