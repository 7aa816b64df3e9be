#!/usr/bin/env bash
# render-page and the files a card or a hostile caller hands it: a FIFO or a device as the book is
# refused by its kind (opening it would block for ever); a book whose name holds Shift_JIS bytes
# opens and a PNG may take such a name; a file-size limit fails the write with a message and
# leaves an older PNG of that name as it was.
# usage: refuses_non_files.sh RENDER_PAGE BOOK
set -uo pipefail
program=$1
book=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    cat "$work"/*.log 2>/dev/null | head -20
    exit 1
}

mkfifo "$work/pipe.txt"
for special in "$work/pipe.txt" /dev/zero; do
    # timeout only guards against a hang (status 124); the refusal itself is immediate.
    timeout 300 "$program" "$special" "$work/out.png" > "$work/special.log" 2>&1
    status=$?
    [ "$status" -eq 2 ] || fail "$special: exit status $status"
    grep -q "not a regular file" "$work/special.log" || fail "$special: no refusal"
done
[ ! -e "$work/out.png" ] || fail "a page was written for a special file"

# "本.txt" and "頁.png" in Shift_JIS: not UTF-8.
sjis_book="$work/$(printf '\226\173').txt"
sjis_png="$work/$(printf '\225\305').png"
cp "$book" "$sjis_book"
"$program" "$sjis_book" "$sjis_png" > "$work/sjis.log" 2>&1 || fail "Shift_JIS name: exit status $?"
[ -s "$sjis_png" ] || fail "Shift_JIS name: no page written"
[ "$(head -c 4 "$sjis_png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "Shift_JIS name: not a PNG"

# An older page under a file-size limit of one block: the new one does not fit.
printf 'older page' > "$work/old.png"
(
    ulimit -f 1
    exec "$program" "$book" "$work/old.png"
) > "$work/limit.log" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "file-size limit: exit status $status"
grep -q "cannot write .*old.png" "$work/limit.log" || fail "file-size limit: no message"
[ "$(cat "$work/old.png")" = "older page" ] || fail "file-size limit: the older page was changed"
[ "$(ls "$work" | grep -c '^old\.png\.')" -eq 0 ] || fail "file-size limit: a temporary file was left"
echo PASS
