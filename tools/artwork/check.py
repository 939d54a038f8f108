#!/usr/bin/env python3
"""Checks the generated icon by parsing it back.

    python3 tools/artwork/check.py src/win32/resources/art

Standard library only.  Reads selvix.ico as Windows will and asserts what
the program and the installer rely on: one image for each size of
generate.ICON_SIZES, 32 bits per pixel, the 256-pixel one a PNG and the
others DIBs with an AND mask that agrees with their alpha; transparent
rounded-off corners, an opaque middle, the white arrow on the red square.
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402  (the sizes)


def read_ico(path):
    """[(size, bits per pixel, image bytes)] in the file's order."""
    with open(path, "rb") as handle:
        data = handle.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 1), (path, reserved, kind)
    images = []
    for i in range(count):
        width, height, colours, _, planes, bpp, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        assert width == height and colours == 0 and planes == 1, (path, i)
        assert offset + size <= len(data), (path, i)
        images.append((width or 256, bpp, data[offset:offset + size]))
    return images


def png_pixels(image):
    """Rows of (r, g, b, a) of an 8-bit RGBA PNG with unfiltered rows."""
    assert image.startswith(generate.PNG_SIGNATURE)
    at, idat, header = 8, b"", None
    while at < len(image):
        length, = struct.unpack_from(">I", image, at)
        kind = image[at + 4:at + 8]
        body = image[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", image, at + 8 + length)
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type = header[:4]
    assert (depth, colour_type) == (8, 6), header
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "row %d filtered" % y
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return rows


def dib_pixels(image, size):
    """Rows, top-down, of (r, g, b, a) of a 32-bit icon DIB; checks its AND
    mask against the alpha."""
    (header_size, width, height, planes, bpp, compression) = struct.unpack_from(
        "<IiiHHI", image, 0)
    assert (header_size, width, height, planes, bpp, compression) == (
        40, size, 2 * size, 1, 32, 0), (size, width, height, bpp)
    mask_stride = generate.row_stride(size, 1)
    assert len(image) == 40 + 4 * size * size + mask_stride * size, size
    rows = []
    for y in range(size):
        start = 40 + 4 * size * (size - 1 - y)            # bottom-up
        row = []
        mask_row = image[40 + 4 * size * size + mask_stride * (size - 1 - y):][:mask_stride]
        for x in range(size):
            b, g, r, a = image[start + 4 * x:start + 4 * x + 4]
            transparent_bit = bool(mask_row[x // 8] & (0x80 >> (x % 8)))
            assert transparent_bit == (a == 0), (size, x, y)
            row.append((r, g, b, a))
        rows.append(row)
    return rows


def check_picture(size, rows):
    last = size - 1
    for x, y in ((0, 0), (last, 0), (0, last), (last, last)):
        assert rows[y][x][3] == 0, "%d: corner (%d, %d) not transparent" % (size, x, y)
    middle_band = [rows[size // 2][x] for x in range(size // 8, size - size // 8)]
    assert all(pixel[3] == 255 for pixel in middle_band), "%d: middle row not opaque" % size
    opaque = [p for row in rows for p in row if p[3] == 255]
    white = sum(1 for r, g, b, _a in opaque if min(r, g, b) >= 200)
    red = sum(1 for r, g, b, _a in opaque if r >= 150 and g <= 40 and b <= 40)
    assert white > len(opaque) // 12, "%d: the arrow is missing" % size
    assert red > len(opaque) // 3, "%d: the square is not red" % size
    transparent = sum(1 for row in rows for p in row if p[3] == 0)
    return transparent


def main(argv):
    directory = argv[1] if len(argv) > 1 else "src/win32/resources/art"
    path = os.path.join(directory, "selvix.ico")
    images = read_ico(path)
    assert [size for size, _bpp, _image in images] == list(generate.ICON_SIZES), images
    for size, bpp, image in images:
        assert bpp == 32, (size, bpp)
        if size in generate.PNG_SIZES:
            rows, kind = png_pixels(image), "PNG"
        else:
            rows, kind = dib_pixels(image, size), "DIB"
        assert len(rows) == size and all(len(row) == size for row in rows), size
        transparent = check_picture(size, rows)
        print("selvix.ico %3d x %-3d: ok  (32 bpp %s with alpha, %6d bytes, "
              "%d transparent corner pixels)" % (size, size, kind, len(image), transparent))
    print("selvix.ico: %d bytes, %d images; all artwork checks passed"
          % (os.path.getsize(path), len(images)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
