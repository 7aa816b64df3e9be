#!/bin/sh
# Decoding speed of the MP3 plug-in against mpg123: every fixture stream (the accuracy set of
# tools/mp3fixtures/make_fixtures.sh and the 30 s streams of make_bench_fixtures.sh) is decoded
# to WAV by `mpg123 -w`, by BUILD/bin/mp3towav (the plug-in, loaded the way the player loads it)
# and by BUILD/bin/mp3framedec (the frame library alone, the same file-to-WAV job), each timed by
# hyperfine (median of RUNS runs) or, without hyperfine, by the best of RUNS runs. Prints the
# times and the ratios to mpg123 per file, then the ratios of the summed times, overall and for
# the 30 s streams alone (where process start-up weighs least). Ratio below 1: we are faster.
# Then, for the 30 s streams, decoding alone: `mpg123 -t` (decode, no output) against the frame
# library in BUILD/bench/mp3frame_bench (median of its repetitions, whole file per iteration).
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
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds COMMAND...: median (hyperfine) or best of $runs wall-clock runs, in seconds.
seconds() {
    if $have_hyperfine; then
        hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$work/t.csv" "$*" >/dev/null 2>&1
        # command,mean,stddev,median,user,system,min,max
        awk -F, 'NR == 2 { print $4 }' "$work/t.csv"
    else
        best=
        i=0
        while [ "$i" -lt "$runs" ]; do
            start=$(date +%s.%N)
            "$@" >/dev/null 2>&1
            end=$(date +%s.%N)
            best=$(echo "$start $end ${best:-}" | awk '{ t = $2 - $1; if ($3 != "" && $3 < t) t = $3; printf "%.6f", t }')
            i=$((i + 1))
        done
        echo "$best"
    fi
}

printf '%-30s %9s %9s %6s %9s %6s\n' file "mpg123 ms" "towav ms" ratio "dec ms" ratio
totals="0 0 0 0 0 0"
for set in mp3frame mp3bench; do
    while read -r name; do
        mp3=$fixtures/$set/$name.mp3
        t_ref=$(seconds mpg123 -q -w "$work/ref.wav" "$mp3")
        t_ours=$(seconds "$ours" "$mp3" "$work/ours.wav")
        t_dec=$(seconds "$framedec" -q "$mp3" "$work/dec.wav")
        echo "$name $t_ref $t_ours $t_dec" | awk '{ printf "%-30s %9.1f %9.1f %6.2f %9.1f %6.2f\n",
            $1, 1000 * $2, 1000 * $3, $3 / $2, 1000 * $4, $4 / $2 }'
        # totals: all files (mpg123, towav, dec), then the 30 s streams alone
        totals=$(echo "$totals $set $t_ref $t_ours $t_dec" | awk '{ for (i = 1; i <= 6; ++i) t[i] = $i;
            for (i = 1; i <= 3; ++i) t[i] += $(7 + i);
            if ($7 == "mp3bench") for (i = 1; i <= 3; ++i) t[3 + i] += $(7 + i);
            print t[1], t[2], t[3], t[4], t[5], t[6] }')
    done < "$fixtures/$set/manifest.txt"
done
echo "$totals" | awk '{ printf "%-30s %9.1f %9.1f %6.2f %9.1f %6.2f\n", "overall (all files)", 1000 * $1,
        1000 * $2, $2 / $1, 1000 * $3, $3 / $1;
    printf "%-30s %9.1f %9.1f %6.2f %9.1f %6.2f\n", "overall (30 s streams)", 1000 * $4, 1000 * $5, $5 / $4,
        1000 * $6, $6 / $4 }'

bench=$build/bench/mp3frame_bench
if [ -x "$bench" ]; then
    echo
    printf '%-30s %9s %9s %6s\n' "decoding only" "mpg123 ms" "ours ms" ratio
    sums="0 0"
    while read -r name; do
        mp3=$fixtures/mp3bench/$name.mp3
        t_ref=$(seconds mpg123 -q -t "$mp3")
        # real_time of the median aggregate, in ms (the benchmark's unit)
        ms_ours=$(LUMEN_MP3_BENCH_FILE=$mp3 "$bench" --benchmark_filter='BM_DecodeMpeg1Stereo320$' \
            --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=csv \
            2>/dev/null | awk -F, '/_median"/ { print $3 }')
        echo "$name $t_ref $ms_ours" | awk '{ printf "%-30s %9.1f %9.1f %6.2f\n", $1, 1000 * $2, $3, $3 / (1000 * $2) }'
        sums=$(echo "$sums $t_ref $ms_ours" | awk '{ print $1 + 1000 * $3, $2 + $4 }')
    done < "$fixtures/mp3bench/manifest.txt"
    echo "$sums" | awk '{ printf "%-30s %9.1f %9.1f %6.2f\n", "overall (decoding only)", $1, $2, $2 / $1 }'
fi
echo "timing: $($have_hyperfine && echo "hyperfine, median of $runs" || echo "best of $runs runs")"
