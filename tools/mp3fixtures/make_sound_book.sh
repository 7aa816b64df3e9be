#!/bin/sh
# The sound tests' book: two MP3 sounds synthesised by sox and encoded by lame (44.1 kHz stereo
# MPEG-1, 22.05 kHz mono MPEG-2 LSF), the project's frame decoder's PCM of each (raw s16le, mono
# kept mono), and a container of them written by tlfwrite from MANIFEST (copied next to them, so
# that its "file" items name them). Usage:
#   make_sound_book.sh OUTDIR TLFWRITE MP3FRAMEDEC MANIFEST
# Writes OUTDIR/{stereo44,mono22}.{mp3,raw} and OUTDIR/SOUNDS.TLF. Exits 77 when a tool is missing.
set -eu
usage="usage: make_sound_book.sh OUTDIR TLFWRITE MP3FRAMEDEC MANIFEST"
help="Writes the sound tests' book: two MP3 sounds, their PCM by the frame decoder, and a container
of them written by TLFWRITE from MANIFEST, into OUTDIR. Exits 77 when a tool is missing."
operands="OUTDIR TLFWRITE MP3FRAMEDEC MANIFEST"
. "$(dirname "$0")/../support/args/toolargs.sh"
out=$1 tlfwrite=$2 decoder=$3 manifest=$4
for tool in sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
mkdir -p "$out"
cd "$out"
sox -q -n -r 44100 -c 2 -b 16 stereo44.wav synth 1.5 sine 440 sine 1250 vol 0.6
lame --quiet -m s -b 128 stereo44.wav stereo44.mp3
# A loud square wave: the interpolation filter's overshoot reaches full scale.
sox -q -n -r 22050 -c 1 -b 16 mono22.wav synth 1.5 square 300 vol 0.97
lame --quiet -m m -b 64 mono22.wav mono22.mp3
for sound in stereo44 mono22; do
    "$decoder" -r -q "$sound.mp3" "$sound.raw"
done
rm -f stereo44.wav mono22.wav
cp "$manifest" book.json
"$tlfwrite" SOUNDS.TLF book.json
