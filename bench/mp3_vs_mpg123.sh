#!/bin/sh
# Decoding speed of the MP3 plug-in against mpg123, as two ratios per file (ours / mpg123; below
# 1 we are faster):
#   whole tool     `mpg123 -q -w OUT IN` against BUILD/bin/mp3towav IN OUT (the plug-in, loaded
#                  the way the player loads it, writing the same WAV);
#   decoding alone `mpg123 -q -t IN` (decode, no output) against BUILD/bin/mp3framedec -q IN (the
#                  frame library alone, reading the file and decoding it, no output).
# Files: the accuracy set of tools/mp3fixtures/make_fixtures.sh (1-4 s each), the 30 s streams of
# make_bench_fixtures.sh, and a 5-minute 192 kbit/s joint-stereo file made here with sox and lame.
# Each file's four commands are timed together by hyperfine (median of RUNS runs after a warm-up;
# without hyperfine, the best of RUNS runs), so both tools of a ratio see the same machine load.
# The ratios of the summed times follow: the accuracy set, the 30 s streams, all fixtures, and the
# 5-minute file. On the short files the whole-tool ratio mostly measures process start-up:
# mp3towav loads Qt (which the plug-in needs) before it decodes anything.
# Usage: bench/mp3_vs_mpg123.sh [BUILD_DIR] [RUNS]   (defaults: build-release, 5)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-release}
runs=${2:-5}
ours=$build/bin/mp3towav
framedec=$build/bin/mp3framedec
for tool in "$ours" "$framedec"; do
    [ -x "$tool" ] || { echo "no $tool: build the release tree first (make bench)" >&2; exit 1; }
done
for tool in mpg123 sox lame; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
have_hyperfine=false
command -v hyperfine >/dev/null 2>&1 && have_hyperfine=true

fixtures=$build/fixtures
[ -f "$fixtures/mp3frame/manifest.txt" ] || sh "$source_dir/tools/mp3fixtures/make_fixtures.sh" "$fixtures/mp3frame"
[ -f "$fixtures/mp3bench/manifest.txt" ] || sh "$source_dir/tools/mp3fixtures/make_bench_fixtures.sh" "$fixtures/mp3bench"
long=$fixtures/mp3long/music5min_m1_cbr192_joint.mp3
if [ ! -f "$long" ]; then
    mkdir -p "$fixtures/mp3long"
    # The 30 s streams' music-like signal (pink noise under a swept tone with tremolo), 5 minutes.
    sox -q -R -n -r 44100 -c 2 -b 16 "$fixtures/mp3long/music5min.wav" synth 300 pinknoise \
        synth 300 sine mix 110-5000 gain -10 tremolo 3 60
    lame --quiet --nohist -b 192 -m j "$fixtures/mp3long/music5min.wav" "$long.tmp"
    mv "$long.tmp" "$long"
    rm -f "$fixtures/mp3long/music5min.wav"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# time_file MP3: prints the seconds of mpg123 -w, mp3towav, mpg123 -t and mp3framedec on MP3.
time_file() {
    set -- "mpg123 -q -w $work/ref.wav $1" "$ours $1 $work/ours.wav" "mpg123 -q -t $1" "$framedec -q $1"
    if $have_hyperfine; then
        hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$work/t.csv" "$@" >/dev/null 2>&1
        # command,mean,stddev,median,user,system,min,max: one row per command, in order
        awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/t.csv"
    else
        for command in "$@"; do
            best=
            i=0
            while [ "$i" -lt "$runs" ]; do
                start=$(date +%s.%N)
                $command >/dev/null 2>&1
                end=$(date +%s.%N)
                best=$(echo "$start $end ${best:-}" | awk '{ t = $2 - $1; if ($3 != "" && $3 < t) t = $3; printf "%.6f", t }')
                i=$((i + 1))
            done
            printf "%s " "$best"
        done
        echo
    fi
}

line() { # NAME WAV_REF TOWAV DEC_REF FRAMEDEC (seconds)
    name=$1
    shift
    echo "$@" | awk -v name="$name" '{ printf "%-32s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f\n",
        name, 1000 * $1, 1000 * $2, $2 / $1, 1000 * $3, 1000 * $4, $4 / $3 }'
}

printf '%-32s %9s %9s %6s %9s %9s %6s\n' "" "whole tool" "" "" "decoding alone" "" ""
printf '%-32s %9s %9s %6s %9s %9s %6s\n' file "mpg123 -w" mp3towav ratio "mpg123 -t" framedec ratio
sum_accuracy="0 0 0 0"
sum_streams="0 0 0 0"
add() { echo "$1 $2" | awk '{ print $1 + $5, $2 + $6, $3 + $7, $4 + $8 }'; }
for set in mp3frame mp3bench; do
    while read -r name; do
        t=$(time_file "$fixtures/$set/$name.mp3")
        line "$name" $t
        if [ "$set" = mp3frame ]; then sum_accuracy=$(add "$sum_accuracy" "$t"); else sum_streams=$(add "$sum_streams" "$t"); fi
    done < "$fixtures/$set/manifest.txt"
done
t_long=$(time_file "$long")
line "music5min_m1_cbr192_joint" $t_long
echo
printf '%-32s %9s %9s %6s %9s %9s %6s\n' "summed times" "mpg123 -w" mp3towav ratio "mpg123 -t" framedec ratio
line "accuracy set (1-4 s files)" $sum_accuracy
line "30 s streams" $sum_streams
line "all fixtures" $(add "$sum_accuracy" "$sum_streams")
line "5-minute file" $t_long
echo "timing: $($have_hyperfine && echo "hyperfine, median of $runs runs after a warm-up" || echo "best of $runs runs"); load average: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
