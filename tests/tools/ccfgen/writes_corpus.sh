#!/bin/sh
# Runs "ccfgen --all DIR" and checks what it wrote: an expected image beside every file, and every
# JBIG2 file decoded by the conforming decoder equal to the page it should give (NAME.source.pbm
# where the viewer's decoder refuses the file, else NAME.pbm). The file whose header misstates its
# coding on purpose (it has no expected page), the code without its end marker, and a refused one
# without NAME.source.pbm, are the ones a conforming decoder may read otherwise.
# usage: writes_corpus.sh CCFGEN JBIG2DEC DIR
ccfgen=$1
jbig2dec=$2
dir=$3
rm -rf "$dir"
"$ccfgen" --all "$dir" || { echo "ccfgen --all failed"; exit 1; }
status=0
count=0
for file in "$dir"/jbig2/*.jb2 "$dir"/jbig2-refused/*.jb2; do
    stem=${file%.jb2}
    want=$stem.pbm
    [ -f "$stem.source.pbm" ] && want=$stem.source.pbm
    case $stem in
    */jbig2-refused/*) [ -f "$want" ] || continue ;;
    *at-bytes-misstated* | *code-without-end-marker*) continue ;;
    *) [ -f "$stem.pbm" ] || { echo "no expected image beside $file"; status=1; } ;;
    esac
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
# Every CCF picture has its expected images: NAME.pgm for grey, NAME.grey.pgm for colour (and
# NAME.ppm unless a layer leaves its plane unwritten); refused ones have none.
ccf=0
for file in "$dir"/ccf/*.ccf; do
    stem=${file%.ccf}
    [ -f "$stem.pgm" ] || [ -f "$stem.grey.pgm" ] || { echo "no expected image beside $file"; status=1; }
    case $stem in
    *types0*) ;;
    *colour-*) [ -f "$stem.ppm" ] || { echo "no colour image beside $file"; status=1; } ;;
    esac
    ccf=$((ccf + 1))
done
for file in "$dir"/ccf-refused/*.ccf; do
    [ -f "${file%.ccf}.pgm" ] && { echo "an expected image beside a refused picture: $file"; status=1; }
done
[ "$ccf" -ge 60 ] || { echo "only $ccf CCF pictures"; status=1; }
# The benchmark's picture is the corpus's.
same_as_bench() {
    if ! "$ccfgen" bench "$dir/bench.ccf" || ! cmp -s "$dir/bench.ccf" "$dir/ccf/colour-bench-640x480.ccf" \
        || ! cmp -s "$dir/bench.ppm" "$dir/ccf/colour-bench-640x480.ppm"; then
        echo "ccfgen bench differs from the corpus's picture"
        status=1
    fi
    rm -f "$dir/bench.ccf" "$dir/bench.ppm"
}
same_as_bench
# The single-file commands write what the corpus holds for the same picture and switches.
same_as() {
    want=$1
    shift
    if ! "$ccfgen" "$@" || ! cmp -s "$want" "$dir/out"; then
        echo "ccfgen $* differs from $want"
        status=1
    fi
}
same_as "$dir/planes/grey-61x43-b3.bin" planes "$dir/planes/grey-61x43-b3.pgm" "$dir/out" --bits 3
same_as "$dir/planes/grey-61x43-b3-packed-tpgdon.bin" planes "$dir/planes/grey-61x43-b3-packed-tpgdon.pgm" \
    "$dir/out" --tpgdon --packed --bits 3
same_as "$dir/planes/grey-640x480-b8.bin" planes "$dir/planes/grey-640x480-b8.pgm" "$dir/out"
same_as "$dir/jbig2/text-100x48-tpgdon.jb2" jbig2 "$dir/jbig2/text-100x48-tpgdon.pbm" "$dir/out" --tpgdon
same_as "$dir/jbig2/template3-61x43-tpgdon.jb2" jbig2 "$dir/jbig2/template3-61x43-tpgdon.pbm" \
    "$dir/out" --template 3 --tpgdon
same_as "$dir/jbig2/template0-at-moved-61x43-tpgdon.jb2" jbig2 "$dir/jbig2/template0-at-moved-61x43-tpgdon.pbm" \
    "$dir/out" --template 0 --tpgdon --at -1,-1,-7,-2,9,-4,-2,0
rm -f "$dir/out"
[ "$count" -ge 40 ] || { echo "only $count JBIG2 files checked"; status=1; }
exit $status
