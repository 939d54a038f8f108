#!/usr/bin/env python3
"""Checks the generated artwork by parsing the files back.

    python3 tools/artwork/check.py src/win32/resources/art

Standard library only.  Reads the files as the program will see them and
asserts the properties the program relies on (sizes, formats, the blue
transparency key, the red band of the lit buttons, the icon's layout).
Band geometry is taken from generate.py so the two stay in step.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402  (band geometry)

BLUE = (0, 0, 255)
RED = (255, 0, 0)
EXPECTED_SIZE = 50
EXPECTED_PALETTE = 255
DIGITS = "1234"


def read_bmp(path):
    """Returns (width, height, bpp, palette, top-down rows of RGB triples)."""
    with open(path, "rb") as handle:
        data = handle.read()
    magic, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    assert magic == b"BM", path
    assert file_size == len(data), (path, file_size, len(data))
    (header_size, width, height, planes, bpp, compression, _, _, _,
     colours_used, _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert header_size == 40, (path, header_size)
    assert planes == 1 and compression == 0, path
    assert height > 0, "%s: not bottom-up" % path
    palette = []
    for i in range(colours_used):
        b, g, r, _ = struct.unpack_from("<BBBB", data, 14 + header_size + 4 * i)
        palette.append((r, g, b))
    assert offset == 14 + header_size + 4 * colours_used, path
    stride = ((width * bpp + 31) // 32) * 4
    assert offset + stride * height == len(data), path
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * stride      # bottom-up on disk
        rows.append([palette[index] for index in data[start:start + width]])
    return width, height, bpp, palette, rows


def expected_blue_pixels(size):
    last = size - 1
    pixels = set()
    for cx, cy, sx, sy in ((0, 0, 1, 1), (last, 0, -1, 1),
                           (0, last, 1, -1), (last, last, -1, -1)):
        pixels |= {(cx, cy), (cx + sx, cy), (cx, cy + sy)}
    return pixels


def pixels_of(rows, colour):
    return {(x, y) for y, row in enumerate(rows)
            for x, value in enumerate(row) if value == colour}


def check_button(path):
    width, height, bpp, palette, rows = read_bmp(path)
    assert (width, height) == (EXPECTED_SIZE, EXPECTED_SIZE), path
    assert bpp == 8, path
    assert len(palette) == EXPECTED_PALETTE, path
    assert palette.count(BLUE) == 1, "%s: blue in palette %d times" % (
        path, palette.count(BLUE))
    assert rows[height - 1][0] == BLUE, "%s: bottom-left not blue" % path
    blue = pixels_of(rows, BLUE)
    assert blue == expected_blue_pixels(EXPECTED_SIZE), (path, sorted(blue))
    return rows


def band_pixels():
    return {(x, y) for y in range(EXPECTED_SIZE) for x in range(EXPECTED_SIZE)
            if generate.is_band_pixel(x, y)}


def band_fringe(band):
    """Pixels touching the band (8-neighbourhood) that are not in it."""
    fringe = set()
    for x, y in band:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                neighbour = (x + dx, y + dy)
                if neighbour not in band:
                    fringe.add(neighbour)
    return fringe


def check_pair(directory, digit, band, fringe):
    unlit = check_button(os.path.join(directory, "input%s_unlit.bmp" % digit))
    lit = check_button(os.path.join(directory, "input%s_lit.bmp" % digit))
    red_lit = pixels_of(lit, RED)
    assert red_lit, "input%s_lit: no pure red" % digit
    assert not pixels_of(unlit, RED), "input%s_unlit: has pure red" % digit
    assert red_lit == band, "input%s_lit: pure red is not exactly the band" % digit
    changed = {(x, y) for y in range(EXPECTED_SIZE) for x in range(EXPECTED_SIZE)
               if unlit[y][x] != lit[y][x]}
    in_band = changed & band
    in_fringe = changed & fringe
    outside = changed - band - fringe
    assert not outside, "input%s: differs outside the band: %s" % (
        digit, sorted(outside))
    assert in_band == band, "input%s: some band pixels unchanged" % digit
    print("input%s: ok  (%d red band pixels, %d anti-aliased edge pixels "
          "next to the band, 0 other differences; 12 blue corner pixels)"
          % (digit, len(in_band), len(in_fringe)))


def check_icon(path):
    with open(path, "rb") as handle:
        data = handle.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind, count) == (0, 1, 1), (path, reserved, kind, count)
    (width, height, colour_count, _, planes, bpp, size,
     offset) = struct.unpack_from("<BBBBHHII", data, 6)
    assert (width, height, colour_count, bpp) == (32, 32, 16, 4), path
    assert offset + size == len(data), path
    (header_size, bmp_width, bmp_height, bmp_planes, bmp_bpp, compression,
     _, _, _, colours_used, _) = struct.unpack_from("<IiiHHIIiiII", data, offset)
    assert header_size == 40 and compression == 0, path
    assert (bmp_width, bmp_height, bmp_planes, bmp_bpp) == (32, 64, 1, 4), path
    assert colours_used in (0, 16), path
    xor_size = 16 * 32          # 32 pixels at 4 bits, already 4-byte aligned
    and_size = 4 * 32
    assert header_size + 16 * 4 + xor_size + and_size == size, path
    and_start = offset + header_size + 16 * 4 + xor_size
    mask = data[and_start:and_start + and_size]
    # Bottom-up: the first mask row is the bottom row of the picture.
    bottom_row_bits = struct.unpack(">I", mask[0:4])[0]
    middle_row_bits = struct.unpack(">I", mask[16 * 4:16 * 4 + 4])[0]
    corner_transparent = bool(bottom_row_bits & 0x80000000)
    assert corner_transparent, "%s: corner not transparent" % path
    assert middle_row_bits == 0, "%s: middle row not opaque" % path
    transparent = sum(bin(b).count("1") for b in mask)
    print("selvix.ico: ok  (1 image, 32x32, 4 bpp, 16-colour palette, "
          "%d transparent corner pixels)" % transparent)


def main(argv):
    directory = argv[1] if len(argv) > 1 else "src/win32/resources/art"
    band = band_pixels()
    fringe = band_fringe(band)
    for digit in DIGITS:
        check_pair(directory, digit, band, fringe)
    check_icon(os.path.join(directory, "selvix.ico"))
    print("all artwork checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
