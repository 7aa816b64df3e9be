#!/usr/bin/env bash
# TuneDeck started over damaged saved files, seen from outside: a configuration cut short and a
# playlist holding a line that is no path, with the temporary files that saves cut short left
# beside every file the player saves (the configuration, the library file, the attribute file, a
# playlist) and names like theirs that are no temporaries. One message box tells both damaged
# files, what was kept of each and where its copy is (answered through PLATFORM_MESSAGE_ANSWER,
# which writes each text to standard error); the temporaries are gone and the other names kept;
# both files are written again whole, the copies as they were; SIGTERM ends the program.
# Usage: tunedeck_damaged_files_test.sh TUNEDECK.
set -uo pipefail
program=${1:?}
work=$(mktemp -d)
trap '[ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CONFIG_HOME
export PLATFORM_MESSAGE_ANSWER=no PLATFORM_AUDIO="wav:$work/sound.wav,fast" PLATFORM_MOUNT_TABLE="$work/mounts"
: > "$PLATFORM_MOUNT_TABLE"
data="$HOME/Applications/TuneDeck"
config="$HOME/.config/TuneDeck.conf"
playlist="$data/.playlist/Playlist.m3u"
mkdir -p "$HOME/.config" "$data/.playlist" "$HOME/Documents/Music_Files"
fail() { echo "FAIL: $*"; head -40 "$work/program.err"; exit 1; }

printf '[Parameters]\nDisplayColumn=0\nNumOfPlaylist=3\nCurrentDir=/ho' > "$config"
printf '#EXTM3U\n/m/a.mp3\n/m/b\0.mp3\n' > "$playlist"
cp "$config" "$work/config.before"
cp "$playlist" "$work/playlist.before"
temporaries="$config.Ab12Cd $data/.library.Xy34Zw $data/.library.attr2.Q1w2E3 $playlist.R4t5Y6"
others="$config.backup $data/.library.abcdef $data/.library.attr2.Q1w2E $playlist.broken-x $data/.libraryX.Xy34Zw"
for name in $temporaries $others; do echo x > "$name"; done

"$program" > "$work/program.out" 2> "$work/program.err" &
pid=$!
deadline=$((SECONDS + 120))
until grep -q "A copy of the damaged file is kept as $playlist.broken" "$work/program.err"; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  [ "$SECONDS" -lt "$deadline" ] || fail "no notice within two minutes"
  sleep 0.2
done
[ "$(grep -c "A copy of the damaged file is kept as" "$work/program.err")" -eq 2 ] || fail "not one notice of both"
# The start may show boxes of its own (the library's note on a home without one); one box tells
# the damaged files.
[ "$(grep -c "^message: $HOME/" "$work/program.err")" -eq 1 ] || fail "not one box of both files"
grep -q "^message: $config was cut short.$" "$work/program.err" || fail "notice: configuration"
grep -q "^The 2 whole entries in it are kept.$" "$work/program.err" || fail "notice: values kept"
grep -q "^$playlist has bytes after its last entry that belong to none of its entries.$" "$work/program.err" || fail "notice: playlist"
grep -q "^Its one whole entry is kept.$" "$work/program.err" || fail "notice: paths kept"
grep -q "A copy of the damaged file is kept as $config.broken.$" "$work/program.err" || fail "notice: configuration copy"
for name in $temporaries; do [ ! -e "$name" ] || fail "temporary $name left"; done
for name in $others; do [ -e "$name" ] || fail "$name removed"; done
cmp -s "$config.broken" "$work/config.before" || fail "configuration copy differs"
cmp -s "$playlist.broken" "$work/playlist.before" || fail "playlist copy differs"
[ "$(cat "$playlist")" = "$(printf '#EXTM3U\n/m/a.mp3')" ] || fail "playlist not written again whole"
grep -q "^NumOfPlaylist=3$" "$config" || fail "configuration not written again with its whole lines"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^NumOfPlaylist=3$" "$config" || fail "configuration written at the end without its kept value"
[ ! -e "$config.broken-2" ] && [ ! -e "$playlist.broken-2" ] || fail "copied twice"
echo "damaged files: told once, copies kept, temporaries removed"
