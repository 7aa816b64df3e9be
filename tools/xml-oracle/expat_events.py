#!/usr/bin/env python3
"""Reads XML files with Python's standard expat parser and prints what the engine's XML reader
should report for them, for the reader's oracle test.

For each file: a line "== <path>", then one line per event:
  S <name> <attr>=<value> ...   a start tag (attributes in document order)
  E <name>                      an end tag
  T <run>|<run>|...             the character data between two pieces of markup, cut into runs
                                at line breaks; without --keep-blanks each run loses its leading
                                blanks; tabs become spaces; empty runs are left out
Comments and processing instructions end a run, as they do in the engine's reader (which does
not report them).
Shift_JIS files (by their declaration) are decoded here as code page 932, since expat itself reads
only UTF-8 and a few single-byte encodings.
"""
import argparse
import re
import sys
import xml.parsers.expat

DECLARATION = re.compile(rb'<\?xml[^>]*?encoding=(["\'])([^"\']+)\1')


def as_utf8(data):
    match = DECLARATION.match(data)
    if not match or match.group(2).lower() != b'shift_jis':
        return data
    text = data.decode('cp932')
    return text.replace('Shift_JIS', 'UTF-8', 1).encode('utf-8')


def events(data, keep_blanks):
    out = []
    pending = []

    def flush(*_):
        if not pending:
            return
        text = ''.join(pending)
        pending.clear()
        runs = []
        for line in re.split(r'\r\n|\r|\n', text):
            if not keep_blanks:
                line = line.lstrip(' \t')
            line = line.replace('\t', ' ')
            if line:
                runs.append(line)
        if runs:
            out.append('T ' + '|'.join(runs))

    def start(name, attributes):
        flush()
        pairs = ''.join(' %s=%s' % (attributes[i], attributes[i + 1]) for i in range(0, len(attributes), 2))
        out.append('S ' + name + pairs)

    def end(name):
        flush()
        out.append('E ' + name)

    parser = xml.parsers.expat.ParserCreate()
    parser.ordered_attributes = True
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = pending.append
    parser.CommentHandler = lambda _: pending.append('\n')
    parser.ProcessingInstructionHandler = lambda *_: pending.append('\n')
    parser.Parse(as_utf8(data), True)
    flush()
    return out


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--keep-blanks', action='store_true')
    parser.add_argument('files', metavar='FILE', nargs='*')
    args = parser.parse_args(argv)
    keep_blanks = args.keep_blanks
    for path in args.files:
        with open(path, 'rb') as f:
            data = f.read()
        sys.stdout.write('== %s\n' % path)
        for event in events(data, keep_blanks):
            sys.stdout.write(event + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
