#!/usr/bin/env python3
"""Writes the seed files of the BMP fuzz target: BMP files built field by field (1, 4, 8, 16, 24 and
32 bits, RLE8 and RLE4, bit fields with and without masks) with the header faults the loader must
refuse or survive, the three forms the library writes, and, when ImageMagick's `convert` is on the
path, files it writes (24 bits, RLE8, 4-bit palettes, grey, bilevel, 5-5-5).
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def bmp(width, height, bits, pixels, table=(), compression=0, used=0, image_size=0,
        info_size=40, offset=None):
    """A BMP file: 14-byte file header, 40-byte information header, table, pixels (little-endian)."""
    if offset is None:
        offset = 54 + 4 * len(table)
    out = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    out += struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression, image_size,
                       2835, 2835, used, 0)
    out += b"".join(struct.pack("<I", entry) for entry in table)
    out = out.ljust(offset, b"\0")
    return out + bytes(pixels)


def stride(width, bits):
    if bits == 1:
        return (width + 31) // 32 * 4
    if bits == 4:
        return (width + 7) // 8 * 4
    return (bits // 8 * width + 3) // 4 * 4


def pattern(width, height, bits, seed):
    """Plain rows with padding, filled from a small linear congruential sequence."""
    state = seed
    rows = bytearray()
    for _ in range(height):
        row = bytearray(stride(width, bits))
        used = (width * bits + 7) // 8
        for i in range(used):
            state = (state * 1103515245 + 12345) & 0xFFFFFFFF
            row[i] = state >> 16 & 0xFF
        rows += row
    return rows


GREY = [i * 0x010101 for i in range(256)]
BW = [0x000000, 0xFFFFFF]
COLOURS16 = [i * 0x100000 + 0xFF - i for i in range(16)]


def seeds():
    rle8 = []
    for row in range(4):
        rle8 += [4, row * 60, 4, 250, 0, 0]
    rle8 += [0, 1]
    return {
        # The library's own forms.
        "ours_bilevel_33x3.bmp": bmp(33, 3, 1, pattern(33, 3, 1, 1), BW, used=2),
        "ours_grey_10x3.bmp": bmp(10, 3, 8, pattern(10, 3, 8, 2), GREY, used=256),
        "ours_rgb_10x3.bmp": bmp(10, 3, 24, pattern(10, 3, 24, 3)),
        # Other forms.
        "palette4_5x2.bmp": bmp(5, 2, 4, pattern(5, 2, 4, 4), COLOURS16),
        "rgb32_3x2.bmp": bmp(3, 2, 32, pattern(3, 2, 32, 5)),
        "rgb555_3x2.bmp": bmp(3, 2, 16, pattern(3, 2, 16, 6)),
        "bitfields565_3x2.bmp": bmp(3, 2, 16, pattern(3, 2, 16, 7), [0xF800, 0x07E0, 0x001F],
                                    compression=3),
        "bitfields_no_room_for_masks.bmp": bmp(3, 2, 16, pattern(3, 2, 16, 8), compression=3,
                                               offset=54),
        "white_black_table_1bit.bmp": bmp(9, 2, 1, pattern(9, 2, 1, 9), [0xFFFFFF, 0]),
        "grey_two_entry_1bit.bmp": bmp(9, 2, 1, pattern(9, 2, 1, 10), [0, 0x808080]),
        "colours_used_16_at_8bit.bmp": bmp(4, 2, 8, [3, 200, 15, 16, 0, 1, 2, 255],
                                           COLOURS16, used=16),
        "pixels_after_gap.bmp": bmp(2, 1, 24, pattern(2, 1, 24, 11), offset=70),
        # Run-length streams: runs, rows, moves, literals; a run of 10 at column 250 of 256.
        "rle8_image_size_smaller_than_rows.bmp": bmp(8, 4, 8, rle8, GREY, 1, image_size=2),
        "rle8_run_at_column_250.bmp": bmp(256, 1, 8, [250, 1, 10, 10, 0, 1], GREY, 1),
        "rle8_literals_and_moves.bmp": bmp(6, 3, 8, [0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 0, 5, 9, 8, 7, 6,
                                                     5, 0, 0, 0, 2, 4, 0, 1], GREY, 1),
        "rle8_move_below_last_row.bmp": bmp(2, 2, 8, [2, 9, 0, 2, 0, 200, 2, 7, 0, 1], GREY, 1),
        "rle8_truncated.bmp": bmp(4, 2, 8, [2, 5, 0], GREY, 1),
        "rle4_runs_and_literals.bmp": bmp(5, 2, 4, [5, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0,
                                                    0, 1], COLOURS16, 2),
        # Header faults.
        "short_file.bmp": bmp(4, 4, 8, [5, 6, 7], GREY),
        "colours_used_300_at_1bit.bmp": bmp(2, 1, 1, [0x40, 0, 0, 0],
                                            BW + [0x123456] * 298, used=300),
        "colours_used_huge_at_8bit.bmp": bmp(1, 1, 8, [0, 0, 0, 0], COLOURS16, used=0xFFFFFFF0),
        "info_header_108.bmp": bmp(1, 1, 24, [1, 2, 3, 0], info_size=108),
        "info_header_12.bmp": bmp(1, 1, 24, [1, 2, 3, 0], info_size=12),
        "width_zero.bmp": bmp(0, 1, 24, [1, 2, 3, 0]),
        "width_negative.bmp": bmp(-3, 1, 24, [1, 2, 3, 0]),
        "height_top_down.bmp": bmp(1, -1, 24, [1, 2, 3, 0]),
        "side_above_cap.bmp": bmp(65536, 1, 8, [], GREY),
        "pixel_array_over_cap.bmp": bmp(65535, 65535, 32, []),
        "row_overflowing_32_bits.bmp": bmp(0x7FFFFFFF, 2, 32, []),
        "rle8_at_4bit.bmp": bmp(1, 1, 4, [1, 0, 0, 1], COLOURS16, 1),
        "two_bits_per_pixel.bmp": bmp(1, 1, 2, [0, 0, 0, 0], [0, 0, 0, 0]),
    }


def ppm(width, height):
    colours = [0xFF0000, 0x00A000, 0x102030, 0xFFFFFF, 0x000000, 0xC0C0C0]
    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        for x in range(width):
            colour = colours[(x // 4 + y) % 6]
            out += bytes([colour >> 16, colour >> 8 & 0xFF, colour & 0xFF])
    return out


IMAGEMAGICK = {
    "im_rgb24.bmp": [],
    "im_rle8.bmp": ["-type", "Palette", "-compress", "RLE"],
    "im_palette4.bmp": ["-type", "Palette"],
    "im_grey.bmp": ["-colorspace", "Gray", "-type", "Palette"],
    "im_bilevel.bmp": ["-type", "Bilevel"],
    "im_rgb555.bmp": ["-define", "bmp:subtype=RGB555"],
}


def main():
    # The operand is checked after the parse, so that an unknown option is named before it.
    parser = argparse.ArgumentParser(description=__doc__, usage="%(prog)s [-h] FOLDER",
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", metavar="FOLDER", nargs="?")
    folder = parser.parse_args().folder
    if folder is None:
        parser.error("the following arguments are required: FOLDER")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    if shutil.which("convert") is None:
        print("convert not found: ImageMagick seeds left out", file=sys.stderr)
        return 0
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "source.ppm")
        with open(source, "wb") as out:
            out.write(ppm(33, 5))
        for name, options in IMAGEMAGICK.items():
            subprocess.run(["convert", source] + options + ["BMP3:" + os.path.join(folder, name)],
                           check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
