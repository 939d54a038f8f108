#!/usr/bin/env python3
"""Artwork generator for selvix: the program icon.

Regenerate the committed icon with:

    python3 tools/artwork/generate.py src/win32/resources/art

and check it with `python3 tools/artwork/check.py src/win32/resources/art`.

Standard library only and fully deterministic: running it twice gives
byte-identical files.  The output is committed, so the build never needs
Python.

Icon (selvix.ico): a red rounded square with a white "V" arrow, designed on
a 32-pixel grid and drawn at every size Windows shows a program's icon at
(ICON_SIZES: the title bar and the taskbar at 100 % to 200 %, Alt+Tab, the
Start menu, Explorer's views, Apps and features, the desktop's large icons).
Each image is 32 bits per pixel with an alpha channel anti-aliased along
the rounded corners; the 256-pixel one is PNG-compressed, as Windows Vista
and later read it.  The smaller ones also carry the AND mask older readers
use (set where the image is fully transparent).

The input buttons are not made here: the program draws them itself at the
size the window needs (src/panel/button_art.cpp).
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------
# Icon geometry and colours, on the design grid of ICON_DESIGN_SIZE pixels
# (pixel (x, y) covers the square [x, x+1) x [y, y+1)).

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_SIZES = (256,)                  # stored PNG-compressed
ICON_DESIGN_SIZE = 32
ICON_CORNER_RADIUS = 7.0
ICON_RED = (200, 16, 24)
ICON_EDGE_RED = (128, 8, 16)        # darker border to define the square
ICON_EDGE_WIDTH = 1.0
ICON_V_STROKE = 4.2                 # stroke width of the "V" arrow
# The "V": two strokes meeting at the bottom, plus an arrow head on the
# right arm pointing up and to the right (a "switch to" arrow).
ICON_V_LEFT_TOP = (7.5, 8.5)
ICON_V_BOTTOM = (13.5, 25.0)
ICON_V_RIGHT_TOP = (21.5, 11.0)     # where the arrow head starts
ICON_ARROW_LENGTH = 7.5             # from the head's base to its tip
ICON_ARROW_HALF_WIDTH = 5.5
RGB_WHITE = (255, 255, 255)

SUBSAMPLES = 4                      # anti-aliasing: SUBSAMPLES^2 samples/pixel

# --------------------------------------------------------------------------
# File format constants.

BMP_INFO_HEADER_SIZE = 40
BI_RGB = 0
ICO_DIR_SIZE = 6
ICO_ENTRY_SIZE = 16
ICO_TYPE_ICON = 1
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


# ==========================================================================
# Icon scene

def normalise(vector):
    length = math.sqrt(sum(c * c for c in vector))
    return tuple(c / length for c in vector)


def rounded_square_distance(x, y, size, radius):
    """Signed distance to a rounded square of the given size (negative inside)."""
    half = size / 2.0
    qx = abs(x - half) - (half - radius)
    qy = abs(y - half) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - radius


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def inside_triangle(x, y, triangle):
    (x1, y1), (x2, y2), (x3, y3) = triangle

    def side(ax, ay, bx, by):
        return (x - bx) * (ay - by) - (ax - bx) * (y - by)

    d1 = side(x1, y1, x2, y2)
    d2 = side(x2, y2, x3, y3)
    d3 = side(x3, y3, x1, y1)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def icon_arrow_head():
    """Triangle continuing the V's right arm, pointing the same way."""
    bx, by = ICON_V_BOTTOM
    ex, ey = ICON_V_RIGHT_TOP
    ux, uy = normalise((ex - bx, ey - by))
    tip = (ex + ux * ICON_ARROW_LENGTH, ey + uy * ICON_ARROW_LENGTH)
    left = (ex - uy * ICON_ARROW_HALF_WIDTH, ey + ux * ICON_ARROW_HALF_WIDTH)
    right = (ex + uy * ICON_ARROW_HALF_WIDTH, ey - ux * ICON_ARROW_HALF_WIDTH)
    return (tip, left, right)


ARROW_HEAD = icon_arrow_head()


def icon_glyph_covers(x, y):
    half_stroke = ICON_V_STROKE / 2.0
    if segment_distance(x, y, ICON_V_LEFT_TOP, ICON_V_BOTTOM) <= half_stroke:
        return True
    if segment_distance(x, y, ICON_V_BOTTOM, ICON_V_RIGHT_TOP) <= half_stroke:
        return True
    return inside_triangle(x, y, ARROW_HEAD)


def icon_scene_colour(x, y):
    """Colour of the icon at (x, y) of the design grid, or None outside the
    rounded square."""
    distance = rounded_square_distance(x, y, ICON_DESIGN_SIZE, ICON_CORNER_RADIUS)
    if distance > 0.0:
        return None
    if icon_glyph_covers(x, y):
        return RGB_WHITE
    if distance > -ICON_EDGE_WIDTH:
        return ICON_EDGE_RED
    return ICON_RED


def render_icon(size):
    """Rows, top-down, of (r, g, b, a) at `size` x `size` pixels: the design
    grown or shrunk to the size, each pixel the average of its samples,
    alpha the share of them inside the square."""
    scale = ICON_DESIGN_SIZE / float(size)
    step = 1.0 / SUBSAMPLES
    offsets = [(step * (i + 0.5), step * (j + 0.5))
               for j in range(SUBSAMPLES) for i in range(SUBSAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            samples = [icon_scene_colour((px + dx) * scale, (py + dy) * scale)
                       for dx, dy in offsets]
            opaque = [s for s in samples if s is not None]
            if not opaque:
                row.append((0, 0, 0, 0))
                continue
            colour = tuple(int(round(sum(s[i] for s in opaque) / len(opaque)))
                           for i in range(3))
            alpha = int(round(255.0 * len(opaque) / len(samples)))
            row.append(colour + (alpha,))
        rows.append(row)
    return rows


# ==========================================================================
# File writers

def row_stride(width, bits_per_pixel):
    """Bytes per row, padded to a multiple of four."""
    return ((width * bits_per_pixel + 31) // 32) * 4


def dib_image(rows):
    """An icon image as a DIB: header (height counting the AND mask too),
    BGRA pixels bottom-up, then the AND mask (1 where fully transparent)."""
    size = len(rows)
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
        bits = bytearray(row_stride(size, 1))
        for x, (_r, _g, _b, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", BMP_INFO_HEADER_SIZE, size, 2 * size, 1, 32, BI_RGB,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def png_image(rows):
    """An RGBA PNG, every row unfiltered, compressed at zlib's level 9."""
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + b"".join(bytes(pixel) for pixel in row) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(images):
    """images: [(size, image bytes)], smallest first."""
    directory = struct.pack("<HHH", 0, ICO_TYPE_ICON, len(images))
    offset = ICO_DIR_SIZE + ICO_ENTRY_SIZE * len(images)
    entries, data = b"", b""
    for size, image in images:
        dimension = size if size < 256 else 0          # 0 means 256
        entries += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(image),
                               offset + len(data))
        data += image
    return directory + entries + data


def write_file(path, data):
    with open(path, "wb") as handle:
        handle.write(data)


# ==========================================================================

def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: generate.py OUTDIR\n")
        return 2
    out_dir = argv[1]
    os.makedirs(out_dir, exist_ok=True)
    images = []
    for size in ICON_SIZES:
        rows = render_icon(size)
        images.append((size, png_image(rows) if size in PNG_SIZES else dib_image(rows)))
    write_file(os.path.join(out_dir, "selvix.ico"), ico_bytes(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
