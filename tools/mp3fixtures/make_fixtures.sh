#!/bin/sh
# Synthesises test signals with sox, encodes them with lame (MPEG-1 and MPEG-2 LSF, CBR and VBR,
# mono/stereo/joint stereo, long and short blocks) and decodes each with mpg123 as the float
# reference. Usage: make_fixtures.sh OUTDIR
# Writes OUTDIR/<name>.mp3 and OUTDIR/<name>.f32 (interleaved float32 of the reference decode) and
# OUTDIR/manifest.txt (one name per line). Exits 77 when a tool is missing.
set -eu
usage="usage: make_fixtures.sh OUTDIR"
help="Writes MP3 test streams made with sox and lame into OUTDIR, each with the float reference
decode beside it, and OUTDIR/manifest.txt. Exits 77 when a tool is missing."
operands="OUTDIR"
. "$(dirname "$0")/../support/args/toolargs.sh"
out=$1
for tool in sox lame mpg123; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
mkdir -p "$out"
cd "$out"
: > manifest.tmp

# signal NAME RATE CHANNELS SOX-SYNTH-ARGS...
signal() {
    name=$1 rate=$2 channels=$3
    shift 3
    sox -q -n -r "$rate" -c "$channels" -b 16 "$name.wav" "$@"
}

# encode NAME SOURCE LAME-ARGS...
encode() {
    name=$1 src=$2
    shift 2
    lame --quiet --nohist "$@" "$src.wav" "$name.mp3.tmp"
    mv "$name.mp3.tmp" "$name.mp3"
    mpg123 -q --no-gapless -e f32 -s "$name.mp3" > "$name.f32.tmp"
    mv "$name.f32.tmp" "$name.f32"
    echo "$name" >> manifest.tmp
}

# Signals: a -20 dB sweep, a near-full-scale sweep, noise, silence, clicks, two-tone stereo.
signal sweep44 44100 2 synth 4 sine 20-10000 gain -20
signal loud44 44100 2 synth 3 sine 40-16000 gain -1
signal noise44 44100 2 synth 3 pinknoise gain -6
signal silence44 44100 2 trim 0 1
signal clicks44 44100 2 synth 3 square 4 gain -6 highpass 2000
signal stereo44 44100 2 synth 3 sine 440 sine 1250 gain -6
signal sweep48 48000 1 synth 3 sine 20-12000 gain -10
signal sweep32 32000 2 synth 3 sine 20-8000 gain -10
signal sweep22 22050 2 synth 3 sine 20-8000 gain -10
signal noise24 24000 1 synth 3 whitenoise gain -12
signal clicks16 16000 2 synth 3 square 3 gain -6 highpass 1500

# MPEG-1
encode m1_cbr128_joint_sweep sweep44 -b 128 -m j
encode m1_cbr320_stereo_loud loud44 -b 320 -m s
encode m1_vbr2_joint_noise noise44 -V 2 -m j
encode m1_cbr64_mono_clicks clicks44 -b 64 -m m
encode m1_cbr128_silence silence44 -b 128
encode m1_vbr0_stereo_tones stereo44 -V 0 -m s
encode m1_cbr96_dual_tones stereo44 -b 96 -m d
encode m1_cbr160_forced_ms_noise noise44 -b 160 -m f
encode m1_cbr128_transients clicks44 -b 128 -m j
encode m1_cbr192_switching_stereo clicks44 -b 192
encode m1_cbr112_mono48 sweep48 -b 112 -m m
encode m1_vbr4_stereo32 sweep32 -V 4 -m s
encode m1_cbr128_crc_sweep sweep44 -b 128 -p
# MPEG-2 LSF
encode lsf_cbr64_joint22 sweep22 -b 64 -m j
encode lsf_vbr3_stereo22 sweep22 -V 3 -m s
encode lsf_cbr32_mono_noise noise24 -b 32 -m m
encode lsf_cbr48_transients16 clicks16 -b 48
encode lsf_vbr5_joint16 clicks16 -V 5 -m j
encode lsf_cbr8_mono24_lowrate noise24 -b 8 -m m --resample 24

rm -f ./*.wav
mv manifest.tmp manifest.txt
