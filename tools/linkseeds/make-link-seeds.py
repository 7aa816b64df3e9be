#!/usr/bin/env python3
"""Writes the seed files of the displayrecord and linkrecords fuzzers.

Records are big-endian: a 16-bit tag, a 32-bit length of the bytes after those six, then the
fields. Counted strings are a 16-bit length and the bytes. A linkrecords seed starts with a
selector byte: even for a mask record body, odd for a point and polygon vertices.
"""
import argparse
import struct
from pathlib import Path


def record(tag, body):
    return struct.pack(">HI", tag, len(body)) + body


def counted(text):
    data = text.encode("utf-8")
    return struct.pack(">H", len(data)) + data


def display(strings, sets):
    body = bytes([1, 0, 2])  # writing direction, a byte not read, holding
    body += b"".join(counted(s) for s in strings)
    body += bytes([1, 0, 0, 1, 0, 0])  # bold, 2 bytes, two line-break codes, a byte
    body += b"".join(counted(s) for s in sets)
    return record(0x0184, body)


def colour(r, g, b):
    return record(0x0000, bytes([0, 0, r, g, b]))


def mask(id_type=2, scope=0, colour_record=None, end=0):
    body = counted("mask") + bytes([id_type]) + b"M00001" + b"MASK01" + counted("ans1") + bytes([scope])
    body += bytes([1]) + colour_record if colour_record else bytes([0])
    return body + bytes([1, end])  # toggle, end byte


def polygon(x, y, points):
    return bytes([1]) + struct.pack(">HH", x, y) + b"".join(struct.pack(">HH", px, py) for px, py in points)


def main():
    # The operands are checked after the parse, so that an unknown option is named before them.
    parser = argparse.ArgumentParser(description=__doc__,
                                     usage="%(prog)s [-h] <displayrecord-folder> <linkrecords-folder>",
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("displayrecord", metavar="<displayrecord-folder>", nargs="?")
    parser.add_argument("linkrecords", metavar="<linkrecords-folder>", nargs="?")
    args = parser.parse_args()
    missing = [name for name, value in (("<displayrecord-folder>", args.displayrecord),
                                        ("<linkrecords-folder>", args.linkrecords)) if value is None]
    if missing:
        parser.error("the following arguments are required: " + ", ".join(missing))
    seeds = {
        Path(args.displayrecord): {
            "full.bin": display(["normal", "wide", "narrow", "明朝,ゴシック", "large"], ["、。", "「（", ""]),
            "empty-strings.bin": display([""] * 5, [""] * 3),
            "truncated.bin": display(["normal"] * 5, ["x"] * 3)[:20],
            "longer-than-fields.bin": record(0x0184, display([""] * 5, [""] * 3)[6:] + bytes(8)),
        },
        Path(args.linkrecords): {
            "mask-colour.bin": bytes([0]) + mask(colour_record=colour(255, 0, 0)),
            "mask-no-colour.bin": bytes([0]) + mask(),
            "mask-id-type-3.bin": bytes([0]) + mask(id_type=3),
            "mask-scope-2.bin": bytes([0]) + mask(scope=2),
            "mask-end-byte.bin": bytes([0]) + mask(end=1) + bytes(4),
            "polygon-triangle.bin": polygon(20, 20, [(0, 0), (100, 0), (0, 100)]),
            "polygon-ell.bin": polygon(80, 20, [(0, 0), (40, 0), (40, 60), (100, 60), (100, 100), (0, 100)]),
            "polygon-two.bin": polygon(50, 50, [(0, 0), (100, 100)]),
            "polygon-wide.bin": polygon(65000, 65000, [(0, 0), (65535, 0), (65535, 65535), (0, 65535)]),
        },
    }
    for folder, files in seeds.items():
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in files.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
