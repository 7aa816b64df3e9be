#!/usr/bin/env bash
# Processor time of playing, against mpg123 playing the same file into the same sound server: the
# share of one core that each program takes over SECONDS seconds of play, read from the utime and
# stime fields of /proc/PID/stat (and of /proc/PID/task/*/stat, per thread, with --threads), and
# the context switches a second of all its threads (/proc/PID/task/*/status).
#
# The tune: a 320 kbit/s stereo MP3 (music-like: pink noise under a swept tone), long enough to
# outlast the measurement, made once with sox and lame under BUILD/fixtures/playcpu/.
# The sound server: a private PulseAudio daemon with a null sink (the tests' set-up), so nothing
# is heard and no desktop's server is touched.
# Rows (each program measured alone, one after the other, in one run):
#   mpg123 (pulse)           mpg123 -q -o pulse FILE
#   tunedeck-play (pulse)    the player core without windows, PLATFORM_AUDIO=pulse
#   tunedeck-play (wav)      the same through the WAV backend at real-time pace
#   TuneDeck (pulse)         the whole program with its windows, under its own Xvfb with a window
#   TuneDeck (wav)           manager (skipped when Xvfb or openbox is missing)
# Each measurement starts WARMUP seconds after the program, once the sound has begun.
# Usage: bench/player_cpu_vs_mpg123.sh [--threads] [BUILD_DIR] [SECONDS]
#        (defaults: build-release, 20)
set -euo pipefail
threads=false
if [ "${1:-}" = --threads ]; then
    threads=true
    shift
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-release}
seconds=${2:-20}
warmup=3
play=$build/bin/tunedeck-play
deck=$build/bin/TuneDeck
[ -x "$play" ] || { echo "no $play: build the release tree first (make bench)" >&2; exit 1; }
for tool in mpg123 sox lame pulseaudio pactl; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
ticks_per_second=$(getconf CLK_TCK)

fixtures=$build/fixtures/playcpu
tune=$fixtures/music_cbr320.mp3
length=$((seconds + warmup + 30))
if [ ! -f "$tune" ] || [ "$(cat "$fixtures/length" 2>/dev/null || echo 0)" -lt "$length" ]; then
    mkdir -p "$fixtures"
    sox -q -R -n -r 44100 -c 2 -b 16 "$fixtures/music.wav" synth "$length" pinknoise \
        synth "$length" sine mix 110-5000 gain -10 tremolo 3 60
    lame --quiet --nohist -b 320 "$fixtures/music.wav" "$tune.tmp"
    mv "$tune.tmp" "$tune"
    echo "$length" > "$fixtures/length"
    rm -f "$fixtures/music.wav"
fi

work=$(mktemp -d)
daemon=
xserver=
wm=
program=
cleanup() {
    for p in $program $wm $xserver $daemon; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    [ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# The private sound server.
export XDG_RUNTIME_DIR=$work/pulse PULSE_RUNTIME_PATH=$work/pulse
mkdir -p "$work/pulse"
HOME=$work/pulse pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disallow-exit \
    --disable-shm=yes -L "module-null-sink sink_name=lumen_null rate=44100 channels=2" \
    -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    > "$work/pulse.log" 2>&1 &
daemon=$!
export PULSE_SERVER=unix:$work/pulse/native
for _ in $(seq 500); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.02
done
pactl info >/dev/null 2>&1 || { echo "the private sound server did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }

# The program's own display, for the whole player.
have_display=false
if command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 && [ -x "$deck" ]; then
    for n in $(seq 200 260); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
        xserver=$!
        for _ in $(seq 200); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.05
        done
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            export DISPLAY=":$n"
            openbox > "$work/openbox.log" 2>&1 &
            wm=$!
            have_display=true
        fi
        break
    done
fi

# cpu_ticks PID: utime + stime of the process (fields 14 and 15 after the command name).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# switches PID: context switches of all its threads so far (voluntary and not).
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
# thread_ticks PID: one line per thread, "NAME TICKS".
thread_ticks() {
    for t in /proc/"$1"/task/*; do
        [ -r "$t/stat" ] || continue
        printf '%s %s\n' "$(sed 's/^[0-9]* (\(.*\)) .*/\1/' "$t/stat" | tr ' ' _)#${t##*/}" \
            "$(sed 's/^.*) //' "$t/stat" | awk '{ print $12 + $13 }')"
    done
}

# measure NAME COMMAND...: starts the command, waits WARMUP seconds, and prints the share of a
# core it took over the next SECONDS seconds.
measure() {
    local name=$1 before after switched
    shift
    "$@" > "$work/$name.log" 2>&1 &
    program=$!
    sleep "$warmup"
    kill -0 "$program" 2>/dev/null || { echo "$name ended early:" >&2; cat "$work/$name.log" >&2; exit 1; }
    before=$(cpu_ticks "$program")
    switched=$(switches "$program")
    $threads && thread_ticks "$program" > "$work/threads.before"
    sleep "$seconds"
    kill -0 "$program" 2>/dev/null || { echo "$name ended early:" >&2; cat "$work/$name.log" >&2; exit 1; }
    after=$(cpu_ticks "$program")
    switched=$(($(switches "$program") - switched))
    $threads && thread_ticks "$program" > "$work/threads.after"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    program=
    awk -v name="$name" -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v c="$switched" \
        'BEGIN { printf "%-24s %8d %9.2f %10.0f\n", name, t, 100 * t / (hz * s), c / s }'
    if $threads; then
        join "$work/threads.before" "$work/threads.after" | awk -v hz="$ticks_per_second" -v s="$seconds" \
            '{ if ($3 - $2 > 0) printf "    %-28s %6d %8.2f\n", $1, $3 - $2, 100 * ($3 - $2) / (hz * s) }'
    fi
}

# A home with the tune in its music folder, where the player starts on that folder without
# asking to build its library.
home=$work/home
music=$home/Documents/Music_Files
mkdir -p "$home/.config" "$music"
cp "$tune" "$music/"
tune=$music/$(basename "$tune")
printf '[Parameters]\nCurrentDir=%s\nListMode=0\n\n[Library]\nLibraryFirst=false\n' "$music" \
    > "$home/.config/TuneDeck.conf"
printf '%-24s %8s %9s %10s\n' program ticks "% of core" "switches/s"
measure "mpg123 (pulse)" mpg123 -q -o pulse "$tune"
measure "tunedeck-play (pulse)" env PLATFORM_AUDIO=pulse HOME="$home" "$play" "$tune"
measure "tunedeck-play (wav)" env PLATFORM_AUDIO="wav:$work/play.wav" HOME="$home" "$play" "$tune"
if $have_display; then
    measure "TuneDeck (pulse)" env PLATFORM_AUDIO=pulse HOME="$home" QT_QPA_PLATFORM=xcb \
        PLATFORM_SCREEN_SIZE=640x480 "$deck" "$tune"
    measure "TuneDeck (wav)" env PLATFORM_AUDIO="wav:$work/deck.wav" HOME="$home" QT_QPA_PLATFORM=xcb \
        PLATFORM_SCREEN_SIZE=640x480 "$deck" "$tune"
else
    echo "TuneDeck: skipped (needs Xvfb, openbox and $deck)"
fi
echo "over $seconds s of play after $warmup s, $ticks_per_second ticks a second; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
