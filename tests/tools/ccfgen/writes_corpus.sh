#!/bin/sh
# Runs "ccfgen --all DIR" and checks what it wrote: an expected image beside every file, and every
# JBIG2 file decoded by the conforming decoder equal to the page it should give (NAME.source.pbm
# where the viewer's decoder passes the region over, else NAME.pbm). The file whose header
# misstates its coding on purpose is the one a conforming decoder reads otherwise.
# usage: writes_corpus.sh CCFGEN JBIG2DEC DIR
ccfgen=$1
jbig2dec=$2
dir=$3
rm -rf "$dir"
"$ccfgen" --all "$dir" || { echo "ccfgen --all failed"; exit 1; }
status=0
count=0
for file in "$dir"/jbig2/*.jb2; do
    stem=${file%.jb2}
    [ -f "$stem.pbm" ] || { echo "no expected image beside $file"; status=1; }
    case $stem in *at-bytes-misstated*) continue ;; esac
    want=$stem.pbm
    [ -f "$stem.source.pbm" ] && want=$stem.source.pbm
    if ! "$jbig2dec" -q -t pbm -o "$stem.decoded.pbm" "$file" || ! cmp -s "$stem.decoded.pbm" "$want"; then
        echo "decodes otherwise than $want: $file"
        status=1
    fi
    rm -f "$stem.decoded.pbm"
    count=$((count + 1))
done
for file in "$dir"/planes/*.bin; do
    [ -f "${file%.bin}.pgm" ] || { echo "no expected image beside $file"; status=1; }
done
[ "$count" -ge 40 ] || { echo "only $count JBIG2 files checked"; status=1; }
exit $status
