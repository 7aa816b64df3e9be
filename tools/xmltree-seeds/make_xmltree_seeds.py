#!/usr/bin/env python3
"""Writes the seed corpus of the xmltree fuzz target (fuzz/corpus/xmltree/).

Each seed is book text followed by the target's four option bytes:
  byte 0: pass (value % 3: 0 window, 1 target, 2 full), bit 2 keep blanks, bit 3 line breaks,
          bit 4 a prefix (bit 5 chooses which), bit 6 reads fail from byte 1 * 64, bit 7 a
          char_id target "k1"
  bytes 1-2: the jump target offset (little-endian); byte 3: low 4 bits the target unit index,
          high 4 bits the range start
"""
import argparse
import os
import sys

WINDOW, TARGET, FULL = 0, 1, 2


def options(pass_kind, flags=0, target=0, unit=0, range_start=0):
    return bytes([pass_kind | flags, target & 255, (target >> 8) & 255, (unit & 15) | (range_start << 4)])


def lines(count, width, char='a'):
    return ''.join(char * width + '\n' for _ in range(count))


def seeds():
    decl_sjis = '<?xml version="1.0" encoding="Shift_JIS"?>'
    body = ('<text_data><text_body><p>あい<br/>う<br clear="all"/>え</p><zz><p>中</p>外</zz>'
            '<p><ruby><rbase>漢字</rbase><rtop>かんじ</rtop></ruby><external_char alt="髙"/>'
            '<yoko>12!?</yoko><char_id char_id="k1">印</char_id><object id="OBJ001"/></p>'
            '</text_body></text_data>')
    yield 'nested_p_1mb', ('<p>' * 349526).encode(), options(FULL)
    yield 'run_past_text_buffer', ('<t><p>' + lines(180, 200) + '</p></t>').encode(), options(FULL, 4 | 8)
    yield 'window_over_long_body', ('<t><p>' + lines(60, 100) + '</p></t>').encode(), options(WINDOW)
    yield 'target_inside_a_run', ('<t><p>' + lines(60, 100) + '</p></t>').encode(), options(TARGET, 0, 6 + 2 * 101 + 10)
    yield 'target_with_unit', ('<t><p>' + lines(10, 50, 'あ') + '</p></t>').encode(), options(TARGET, 0, 0, 5)
    yield 'char_id_window', body.encode(), options(WINDOW, 128)
    yield 'short_names_prefix', '<s><t><p>a<b/>c<y>!</y><e a="x"/></p></t></s>'.encode(), options(FULL, 16 | 32)
    yield 'sjis_prefix', 'ｱｲ<b/>あ</p></t>'.encode('cp932'), options(FULL, 16, 0, 0, 0)
    yield 'sjis_declared', (decl_sjis + body).encode('cp932'), options(FULL)
    yield 'failing_read', ('<t>' + '<p>x</p>' * 600 + '</t>').encode(), options(FULL, 64, 32)
    yield 'encoding_refused', b'<?xml version="1.0" encoding="EUC-JP"?><p>x</p>', options(FULL)
    yield 'odd_markup', ('<p a=x>&#x41;&lt;&amp;&bogus;& <!-- c --><![CDATA[<q>]]><!DOCTYPE d>'
                         '<?pi x?>\xf0\x9f\x98\x80<br/ ><p\n a = "1"\t/></p></q>').encode('utf-8', 'surrogateescape') + b'\x80\xe3\x81\xf0', options(WINDOW, 4)
    yield 'many_attributes', ('<font ' + ' '.join('a%d="%d"' % (i, i) for i in range(400)) + '>x</font>').encode(), options(FULL)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('out', metavar='OUTPUT_FOLDER', nargs='?',
                        default=os.path.join(here, '..', '..', 'fuzz', 'corpus', 'xmltree'))
    out = parser.parse_args(argv).out
    os.makedirs(out, exist_ok=True)
    for name, text, opts in seeds():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(text + opts)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
