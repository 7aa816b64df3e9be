#!/usr/bin/env bash
# The fuzz table: builds the fuzz preset (build-fuzz/), runs every fuzz target (or the ones named)
# for SECONDS each, JOBS at a time, and prints one row a target: the seconds it ran, the inputs it
# ran, runs per second, the processor seconds it used and runs per processor second (the figure
# that a machine loaded by others changes least), the corpus it ended with (inputs and bytes), its
# peak memory and the result, "ok" or the file libFuzzer kept (crash-*, leak-*, timeout-*, oom-*).
#
#   scripts/fuzz-table.sh [-s SECONDS] [-j JOBS] [-b BUILD_JOBS] [--no-build] [TARGET...]
#
# Each target runs as `make fuzz` runs it: its seeds fuzz/corpus/<target>/ and the corpus it grew
# before in build-fuzz/corpus/<target>/ (where new inputs are added), its dictionary
# fuzz/<target>.dict and its options fuzz/<target>.options when present. A run's log and anything
# it kept are in build-fuzz/table/<target>/. The exit status is 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/fuzz-table.sh [-s SECONDS] [-j JOBS] [-b BUILD_JOBS] [--no-build] [TARGET...]"
seconds=60
jobs=3
build_jobs=4
build=1
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -s) seconds="$2"; shift 2 ;;
    -j) jobs="$2"; shift 2 ;;
    -b) build_jobs="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    -h|--help) echo "$usage"; sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz-table: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
case "$seconds$jobs$build_jobs" in
  *[!0-9]*) echo "fuzz-table: -s, -j and -b take whole numbers" >&2; exit 2 ;;
esac

if [ "$build" = 1 ]; then
  cmake --preset fuzz >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build build-fuzz -j "$build_jobs" --target "${targets[@]}"
  else
    cmake --build build-fuzz -j "$build_jobs"
  fi
fi
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz/*; do
    [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz-table: no fuzz target in build-fuzz/fuzz" >&2
  exit 1
fi
for t in "${targets[@]}"; do
  if [ ! -x "build-fuzz/fuzz/$t" ]; then
    echo "fuzz-table: no target build-fuzz/fuzz/$t" >&2
    exit 2
  fi
done

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
root="$PWD"

# One target's run; leaves its row's figures in build-fuzz/table/<target>/row.
run_one() {
  local t="$1" dir="$root/build-fuzz/table/$1"
  rm -rf "$dir"
  mkdir -p "$dir" "$root/build-fuzz/corpus/$t"
  local args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/")
  [ -f "$root/fuzz/$t.dict" ] && args+=(-dict="$root/fuzz/$t.dict")
  if [ -f "$root/fuzz/$t.options" ]; then
    while read -r option; do
      case "$option" in ''|'#'*) ;; *) args+=("$option") ;; esac
    done <"$root/fuzz/$t.options"
  fi
  local seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds+=("$root/fuzz/corpus/$t")
  local start end status=0
  start=$(date +%s.%N)
  # The shell's `times` gives the processor time the run took (its second line: the children's),
  # so that a loaded machine can be told from a slow target.
  (cd "$dir" && "$root/build-fuzz/fuzz/$t" "${args[@]}" "$root/build-fuzz/corpus/$t" "${seeds[@]}" \
    >"$dir/log" 2>&1; code=$?; times >"$dir/times"; exit $code) || status=$?
  end=$(date +%s.%N)
  local runs corpus rss result kept cpu
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  if [ -z "$runs" ]; then # no final statistics after a crash: the last progress line's count
    runs=$(grep -o '^#[0-9]*' "$dir/log" | tail -1 | tr -d '#')
  fi
  corpus=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$dir/log" | tail -1 | sed 's/corp: //')
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$dir/log" | tail -1)
  cpu=$(sed -n 2p "$dir/times" 2>/dev/null | awk '{ n = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m");
    sub("s", "", p[2]); n += p[1] * 60 + p[2] } print n }')
  kept=$(cd "$dir" && ls -1 crash-* leak-* timeout-* oom-* 2>/dev/null | head -1 || true)
  if [ -n "$kept" ]; then
    result="build-fuzz/table/$t/$kept"
  elif [ "$status" != 0 ]; then
    result="exit $status (build-fuzz/table/$t/log)"
  else
    result=ok
  fi
  awk -v t="$t" -v s="$start" -v e="$end" -v r="${runs:-0}" -v c="${corpus:--}" -v m="${rss:--}" \
    -v p="${cpu:-0}" -v res="$result" 'BEGIN { d = e - s; printf "%s\t%.0f\t%d\t%.0f\t%.0f\t%.0f\t%s\t%s\t%s\n",
      t, d, r, (d > 0 ? r / d : 0), p, (p > 0 ? r / p : 0), c, m, res }' >"$dir/row"
}
export -f run_one
export root seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

status=0
rows=$(printf 'target\tseconds\truns\truns/s\tcpu s\truns/cpu-s\tcorpus\trss MB\tresult\n')
for t in "${targets[@]}"; do
  row="build-fuzz/table/$t/row"
  if [ -f "$row" ]; then
    rows+=$'\n'$(cat "$row")
    [ "$(cut -f9 "$row")" = ok ] || status=1
  else
    rows+=$'\n'$(printf '%s\t-\t-\t-\t-\t-\t-\t-\tno result' "$t")
    status=1
  fi
done
echo "$rows" | column -t -s "$(printf '\t')"
exit $status
