#!/usr/bin/env python3
"""Writes the bundled sample library (samples/Book_Files) from the UTF-8 sources beside this
script: Shift_JIS (CP932, so that Roman numerals and other row-13 characters encode) with the
line ends chosen per book, so that the reader meets CR LF, CR and bare LF books."""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent.parent / "samples" / "Book_Files"

BOOKS = [
    ("hoshizora.txt", "HOSHIZORA.TXT", "\r\n"),
    ("kissaten.txt", "KISSATEN.TXT", "\r"),
    ("kotoba.txt", "KOTOBA.TLK", "\n"),
    ("tabibito.txt", "TABIBITO.TXT", "\r\n"),
]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for source, target, line_end in BOOKS:
        text = (HERE / "src" / source).read_text(encoding="utf-8")
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        data = line_end.join(lines).encode("cp932") + line_end.encode("ascii")
        (OUT / target).write_bytes(data)
        print(f"{target}: {len(data)} bytes")


if __name__ == "__main__":
    main()
