#!/usr/bin/env python3
"""Writes the seed corpus of the flip-animation fuzz target: whole entries (with and without a
sound, frames with and without their own delay) and lone time records of every unit."""
import argparse
import pathlib
import struct


def time_record(flags, ms=0, s=0, m=0, h=0):
    body = bytes([flags])
    if flags & 0x08:
        body += struct.pack(">H", ms)
    if flags & 0x10:
        body += bytes([s])
    if flags & 0x20:
        body += bytes([m])
    if flags & 0x40:
        body += bytes([h])
    if flags & 0x80:
        body += struct.pack(">H", 0)
    return struct.pack(">HHH", 0x0011, 0, len(body)) + body


def counted(text):
    return struct.pack(">H", len(text)) + text


def reference(name):
    return counted(name) + struct.pack(">I", 0)


def animation(frames, sound=None, default=time_record(0x08, 100)):
    out = struct.pack(">H", 0x0420) + bytes(4) + default
    if sound:
        out += b"\x01" + counted(b"audio/mp3") + reference(sound) + struct.pack(">HHH", 0, 0, 2) + bytes(2)
    else:
        out += b"\x00"
    out += struct.pack(">H", len(frames))
    for name, delay in frames:
        out += counted(b"image/png") + reference(name)
        out += (b"\x01" + delay) if delay else b"\x00"
        out += b"\x00"
    return out


def main():
    # The operand is checked after the parse, so that an unknown option is named before it.
    parser = argparse.ArgumentParser(description=__doc__, usage="%(prog)s [-h] OUT_DIR",
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", metavar="OUT_DIR", nargs="?")
    args = parser.parse_args()
    if args.out is None:
        parser.error("the following arguments are required: OUT_DIR")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    seeds = {
        "three-frames": animation([(b"f1.png", time_record(0x08, 100)), (b"f2.png", time_record(0x08, 200)),
                                   (b"f3.png", time_record(0x08, 300))]),
        "with-sound": animation([(b"a.png", None), (b"bb.png", time_record(0x18, 500, 2))], sound=b"s.mp3"),
        "no-frames": animation([]),
        "time-all-units": time_record(0xF8, 1, 1, 1, 1),
        "time-seconds": time_record(0x18, 500, 2),
    }
    for name, data in seeds.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
