#!/bin/sh
# A damaged or old book container is refused by tlfdump and render-page alike: both exit 1 and
# print the same line naming the fault. The books are made here from the sample book and from
# tlfwrite's seed manifest: cut short by its last byte, with a damaged information block, with
# version 1.00, and with the magic BVFA.
# usage: damaged_books.sh TLFDUMP RENDER_PAGE TLFWRITE SOURCE_DIR WORK_DIR
tlfdump=$1
render=$2
tlfwrite=$3
source=$4
work=$5
sample=$source/samples/Book_Files/KAZEMACHI.TLF
mkdir -p "$work" || exit 1
head -c -1 "$sample" >"$work/cut.TLF" || exit 1
{ printf 'BVFA'; tail -c +5 "$sample"; } >"$work/magic.TLF" || exit 1
{ head -c 4 "$sample"; printf '1.00'; tail -c +9 "$sample"; } >"$work/version.TLF" || exit 1
"$tlfwrite" "$work/info.TLF" "$source/tools/tlfwrite/seeds/book.json" --damage info-digest || exit 1

failed=0
run() {
    if [ "$1" = "$tlfdump" ]; then
        "$tlfdump" "$work/$2" 2>&1
    else
        "$render" "$work/$2" "$work/out.png" 2>&1
    fi
}
check() {
    book=$1
    fault=$2
    for program in "$tlfdump" "$render"; do
        output=$(run "$program" "$book")
        status=$?
        if [ "$status" -ne 1 ] || ! printf '%s\n' "$output" | grep -qxF "$fault"; then
            echo "$(basename "$program") $book: exit $status, expected 1 and the line: $fault"
            echo "$output"
            failed=1
        fi
    done
}
check cut.TLF "ファイルが書籍情報ブロックの途中で終わっています（切れています）。"
check info.TLF "書籍情報ブロックの検査値が合いません（壊れています）。"
check version.TLF "版 1.00 の書籍データには対応していません。"
check magic.TLF "識別子 BVFA の書籍データには対応していません。"
exit $failed
