#!/bin/sh
# Writes the player's sample music: a few short MP3 tunes synthesised with sox (chords and tones)
# and encoded with lame, tagged with Japanese titles, artists, albums and genres (ID3v2 in
# UTF-16), in two folders under OUTDIR. Tunes already there are kept.
# Usage: make-music.sh OUTDIR. Exits 77 when sox or lame is missing.
set -eu
usage="usage: make-music.sh OUTDIR"
help="Writes the player's sample music, short tunes made with sox and lame and tagged in Japanese,
in two folders under OUTDIR; tunes already there are kept. Exits 77 when sox or lame is missing."
operands="OUTDIR"
. "$(dirname "$0")/../support/args/toolargs.sh"
out=$1
for tool in sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool" >&2; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tune FOLDER FILE TITLE ARTIST ALBUM GENRE TRACK SOX-SYNTH-ARGS...
tune() {
    folder=$1 file=$2 title=$3 artist=$4 album=$5 genre=$6 track=$7
    shift 7
    target="$out/$folder/$file"
    [ -s "$target" ] && return 0
    mkdir -p "$out/$folder"
    sox -q -n -r 44100 -c 2 -b 16 "$work/tune.wav" "$@"
    lame --quiet --nohist -b 96 --id3v2-only --id3v2-utf16 \
        --tt "$title" --ta "$artist" --tl "$album" --tg "$genre" --tn "$track" \
        "$work/tune.wav" "$work/tune.mp3"
    mv "$work/tune.mp3" "$target"
}

tune "季節の歌" "01_haru.mp3" "春の和音" "桜木みどり" "季節の歌" "Pop" 1 \
    synth 6 pluck C4 pluck E4 pluck G4 fade 0 6 1 gain -8
tune "季節の歌" "02_natsu.mp3" "夏の夕立" "桜木みどり" "季節の歌" "Pop" 2 \
    synth 5 sine 440 sine 554 sine 659 tremolo 4 60 fade 0.2 5 1 gain -12
tune "季節の歌" "03_aki.mp3" "秋の月" "桜木みどり" "季節の歌" "Pop" 3 \
    synth 7 pluck A3 pluck C4 pluck E4 fade 0 7 2 gain -8
tune "季節の歌" "04_fuyu.mp3" "冬の朝" "桜木みどり" "季節の歌" "Pop" 4 \
    synth 6 triangle 392 triangle 494 triangle 587 fade 0.5 6 2 gain -14
tune "音の練習" "ra_440.mp3" "ラの音" "音叉工房" "音の練習" "Classical" 1 \
    synth 4 sine 440 fade 0.1 4 0.5 gain -12
tune "音の練習" "sweep.mp3" "上がる音" "音叉工房" "音の練習" "Classical" 2 \
    synth 5 sine 220-880 fade 0.1 5 0.5 gain -12
tune "音の練習" "untagged.mp3" "" "" "" "" 3 \
    synth 3 square 330 gain -16 lowpass 1200 fade 0.1 3 0.5
