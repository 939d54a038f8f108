#!/usr/bin/env python3
"""Artwork generator for selvix: the four input buttons and the program icon.

Regenerate the committed artwork with:

    python3 tools/artwork/generate.py src/win32/resources/art

and check it with `python3 tools/artwork/check.py src/win32/resources/art`.

Standard library only and fully deterministic: running it twice gives
byte-identical files.  The output is committed, so the build never needs
Python.

Buttons (inputN_unlit.bmp / inputN_lit.bmp, N = 1..4): 50 x 50 pixels,
8 bits per pixel, 255-colour palette, bottom-up rows.  A round push button
seen from above: almost black ground, a bevelled silver rim, a dark face
with a ring-shaped band (red when the input is selected) and a centre disc
carrying the input's digit in white.  The three outermost pixels of every
corner are pure blue; the program uses the bottom-left pixel as its
transparent colour, so pure blue appears nowhere else.

Icon (selvix.ico): one 32 x 32 image, 16 colours, a red rounded square with
a white "V" arrow; the AND mask makes the rounded-off corners transparent.
"""

import math
import os
import struct
import sys

# --------------------------------------------------------------------------
# Button geometry (pixel coordinates, top-down, pixel (x, y) covers the
# square [x, x+1) x [y, y+1)).

BUTTON_SIZE = 50
CENTRE = BUTTON_SIZE / 2.0          # centre of the button in continuous space

RIM_OUTER_RADIUS = 23.5             # outer edge of the silver rim
RIM_INNER_RADIUS = 19.5             # where the rim meets the band
BAND_INNER_RADIUS = 15.5            # where the band meets the centre disc
DISC_OUTLINE_WIDTH = 1.0            # dark line around the centre disc

SUBSAMPLES = 4                      # anti-aliasing: SUBSAMPLES^2 samples/pixel
CORNER_KEY_REACH = 2                # corner pixel plus one neighbour each way

# --------------------------------------------------------------------------
# Colours

RGB_TRANSPARENT_KEY = (0, 0, 255)   # pure blue, only in the corners
RGB_LIT_BAND = (255, 0, 0)          # pure red, only in the lit band
RGB_WHITE = (255, 255, 255)

GROUND_GREY = 16                    # almost black square ground
FACE_GREY = 30                      # dark face (the band when unlit)
DISC_GREY = 50                      # centre disc, average
DISC_SHADE_SPAN = 10                # disc is slightly concave: +/- this much
DISC_OUTLINE_GREY = 20
DIGIT_GREY = 255

# Silver rim lighting: a rounded ring lit from the top-left and from above.
LIGHT_DIRECTION = (-1.0, -1.0, 0.9)  # x right, y down, z towards the viewer
RIM_AMBIENT = 60.0
RIM_DIFFUSE = 170.0
RIM_GLOSS = 60.0
RIM_SHININESS = 12.0
# Fraction of the rim's width taken by its outer slope (the rest is the
# short inner slope falling towards the band).
RIM_CREST_POSITION = 0.25

# --------------------------------------------------------------------------
# Palette for the buttons: exactly PALETTE_SIZE entries.

PALETTE_SIZE = 255
RED_TINT_BASES = (20, 30, 50, 70, 90, 110, 130, 150, 170, 190, 210)
RED_TINT_STEPS = 8                  # blends of red over each base grey

# --------------------------------------------------------------------------
# Digit glyphs: a small bold bitmap font, 7 x 8 cells, scaled up.

GLYPH_SCALE = 2
GLYPHS = {
    "1": (
        "...##..",
        "..###..",
        ".####..",
        "...##..",
        "...##..",
        "...##..",
        "...##..",
        ".######",
    ),
    "2": (
        ".#####.",
        "##...##",
        ".....##",
        "....##.",
        "..###..",
        ".##....",
        "##.....",
        "#######",
    ),
    "3": (
        ".#####.",
        "##...##",
        ".....##",
        "..####.",
        ".....##",
        ".....##",
        "##...##",
        ".#####.",
    ),
    "4": (
        "....##.",
        "...###.",
        "..####.",
        ".##.##.",
        "##..##.",
        "#######",
        "....##.",
        "....##.",
    ),
}

# --------------------------------------------------------------------------
# Icon geometry and colours.

ICON_SIZE = 32
ICON_BITS_PER_PIXEL = 4
ICON_COLOURS = 1 << ICON_BITS_PER_PIXEL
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
ICON_BLEND_STEPS = 6                # red-to-white blends for smooth edges

# --------------------------------------------------------------------------
# File format constants.

BMP_FILE_HEADER_SIZE = 14
BMP_INFO_HEADER_SIZE = 40
RGBQUAD_SIZE = 4
BI_RGB = 0
PIXELS_PER_METRE = 2835             # 72 dpi
ICO_DIR_SIZE = 6
ICO_ENTRY_SIZE = 16
ICO_TYPE_ICON = 1


# ==========================================================================
# Small helpers

def clamp_byte(value):
    return max(0, min(255, int(round(value))))


def grey(level):
    level = clamp_byte(level)
    return (level, level, level)


def mix(a, b, t):
    """Linear blend of two RGB triples (floats), t = weight of b."""
    return tuple(a[i] * (1.0 - t) + b[i] * t for i in range(3))


def normalise(vector):
    length = math.sqrt(sum(c * c for c in vector))
    return tuple(c / length for c in vector)


def subsample_offsets():
    step = 1.0 / SUBSAMPLES
    return [(step * (i + 0.5), step * (j + 0.5))
            for j in range(SUBSAMPLES) for i in range(SUBSAMPLES)]


def distance_from_centre(x, y):
    return math.hypot(x - CENTRE, y - CENTRE)


# ==========================================================================
# Palette

def build_button_palette():
    """Greys, red-over-grey blends and the key colours: PALETTE_SIZE entries.

    Everything the button scene produces is a neutral grey or red blended
    over a grey, so those two families cover it.
    """
    palette = [RGB_TRANSPARENT_KEY, RGB_LIT_BAND]
    seen = set(palette)

    def add(colour):
        if colour not in seen and len(palette) < PALETTE_SIZE:
            seen.add(colour)
            palette.append(colour)

    for base in RED_TINT_BASES:
        for step in range(1, RED_TINT_STEPS + 1):
            t = step / (RED_TINT_STEPS + 1.0)
            add(tuple(clamp_byte(c) for c in mix(grey(base), RGB_LIT_BAND, t)))

    # Fill the rest with an even ramp of greys, making sure the named
    # greys are exact entries.
    for level in (GROUND_GREY, FACE_GREY, DISC_GREY, DISC_OUTLINE_GREY,
                  DIGIT_GREY, 0):
        add(grey(level))
    # Some ramp levels coincide with greys already present, so lengthen
    # the ramp until the palette is full.
    ramp_length = PALETTE_SIZE - len(palette)
    while len(palette) < PALETTE_SIZE:
        for i in range(ramp_length):
            add(grey(i * 255.0 / (ramp_length - 1)))
        ramp_length += 1
    assert len(palette) == PALETTE_SIZE
    return palette


def nearest_index(palette, colour, excluded):
    best_index, best_error = None, None
    for index, entry in enumerate(palette):
        if index in excluded:
            continue
        error = sum((entry[i] - colour[i]) ** 2 for i in range(3))
        if best_error is None or error < best_error:
            best_index, best_error = index, error
    return best_index


# ==========================================================================
# Glyphs

def glyph_cells(digit):
    rows = GLYPHS[digit]
    width = len(rows[0])
    assert all(len(row) == width for row in rows)
    return rows, width, len(rows)


def glyph_covers(digit, x, y):
    """True if the scaled-up glyph, centred on the button, covers (x, y)."""
    rows, width, height = glyph_cells(digit)
    left = CENTRE - width * GLYPH_SCALE / 2.0
    top = CENTRE - height * GLYPH_SCALE / 2.0
    column = math.floor((x - left) / GLYPH_SCALE)
    row = math.floor((y - top) / GLYPH_SCALE)
    if 0 <= column < width and 0 <= row < height:
        return rows[row][column] == "#"
    return False


# ==========================================================================
# Button scene

def rim_colour(x, y, radius):
    """Silver rim: a rounded ring whose crest sits nearer the inner edge."""
    crest = RIM_INNER_RADIUS + RIM_CREST_POSITION * (RIM_OUTER_RADIUS
                                                      - RIM_INNER_RADIUS)
    if radius >= crest:
        u = (radius - crest) / (RIM_OUTER_RADIUS - crest)       # 0..1 outward
    else:
        u = -(crest - radius) / (crest - RIM_INNER_RADIUS)      # 0..-1 inward
    u = max(-0.999, min(0.999, u))
    radial = ((x - CENTRE) / radius, (y - CENTRE) / radius)
    normal = (u * radial[0], u * radial[1], math.sqrt(1.0 - u * u))
    light = normalise(LIGHT_DIRECTION)
    diffuse = max(0.0, sum(normal[i] * light[i] for i in range(3)))
    # Blinn-Phong highlight with the viewer straight above.
    half = normalise((light[0], light[1], light[2] + 1.0))
    gloss = max(0.0, sum(normal[i] * half[i] for i in range(3)))
    level = (RIM_AMBIENT + RIM_DIFFUSE * diffuse
             + RIM_GLOSS * gloss ** RIM_SHININESS)
    return grey(level)


def disc_colour(x, y, radius, digit):
    if glyph_covers(digit, x, y):
        return grey(DIGIT_GREY)
    if radius >= BAND_INNER_RADIUS - DISC_OUTLINE_WIDTH:
        return grey(DISC_OUTLINE_GREY)
    # Slightly concave: darker at the top-left, lighter at the bottom-right.
    along_light = ((x - CENTRE) + (y - CENTRE)) / (2.0 * BAND_INNER_RADIUS)
    return grey(DISC_GREY + DISC_SHADE_SPAN * along_light)


def in_band(radius):
    return BAND_INNER_RADIUS <= radius < RIM_INNER_RADIUS


def scene_colour(x, y, digit, lit):
    radius = distance_from_centre(x, y)
    if radius >= RIM_OUTER_RADIUS:
        return grey(GROUND_GREY)
    if radius >= RIM_INNER_RADIUS:
        return rim_colour(x, y, radius)
    if radius >= BAND_INNER_RADIUS:
        return RGB_LIT_BAND if lit else grey(FACE_GREY)
    return disc_colour(x, y, radius, digit)


def band_coverage(px, py):
    """Fraction of pixel (px, py) that lies in the band."""
    hits = sum(1 for dx, dy in subsample_offsets()
               if in_band(distance_from_centre(px + dx, py + dy)))
    return hits / float(SUBSAMPLES * SUBSAMPLES)


def is_band_pixel(px, py):
    """Pixels painted pure red on a lit button (at least half in the band)."""
    return band_coverage(px, py) >= 0.5


def is_corner_key_pixel(px, py):
    """The corner pixel and its neighbours along both edges, in each corner."""
    last = BUTTON_SIZE - 1
    for cx, cy in ((0, 0), (last, 0), (0, last), (last, last)):
        along_x, along_y = abs(px - cx), abs(py - cy)
        if along_x == 0 or along_y == 0:
            if along_x + along_y < CORNER_KEY_REACH:
                return True
    return False


def render_button(digit, lit, palette):
    """Rows of palette indices, top-down."""
    key_index = palette.index(RGB_TRANSPARENT_KEY)
    red_index = palette.index(RGB_LIT_BAND)
    offsets = subsample_offsets()
    rows = []
    for py in range(BUTTON_SIZE):
        row = []
        for px in range(BUTTON_SIZE):
            if is_corner_key_pixel(px, py):
                row.append(key_index)
                continue
            if lit and is_band_pixel(px, py):
                row.append(red_index)
                continue
            total = [0.0, 0.0, 0.0]
            for dx, dy in offsets:
                colour = scene_colour(px + dx, py + dy, digit, lit)
                for i in range(3):
                    total[i] += colour[i]
            average = tuple(c / len(offsets) for c in total)
            row.append(nearest_index(palette, average,
                                     excluded={key_index, red_index}))
        rows.append(row)
    return rows


# ==========================================================================
# Icon scene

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


def icon_glyph_covers(x, y):
    half_stroke = ICON_V_STROKE / 2.0
    if segment_distance(x, y, ICON_V_LEFT_TOP, ICON_V_BOTTOM) <= half_stroke:
        return True
    if segment_distance(x, y, ICON_V_BOTTOM, ICON_V_RIGHT_TOP) <= half_stroke:
        return True
    return inside_triangle(x, y, icon_arrow_head())


def icon_scene_colour(x, y):
    """Colour of the icon at (x, y), or None outside the rounded square."""
    distance = rounded_square_distance(x, y, ICON_SIZE, ICON_CORNER_RADIUS)
    if distance > 0.0:
        return None
    if icon_glyph_covers(x, y):
        return RGB_WHITE
    if distance > -ICON_EDGE_WIDTH:
        return ICON_EDGE_RED
    return ICON_RED


def build_icon_palette():
    palette = [(0, 0, 0), ICON_RED, ICON_EDGE_RED, RGB_WHITE]
    for step in range(1, ICON_BLEND_STEPS + 1):
        t = step / (ICON_BLEND_STEPS + 1.0)
        palette.append(tuple(clamp_byte(c) for c in mix(ICON_RED, RGB_WHITE, t)))
    for step in range(1, 3):
        t = step / 3.0
        palette.append(tuple(clamp_byte(c)
                             for c in mix(ICON_EDGE_RED, ICON_RED, t)))
    colours_in_use = len(palette)
    while len(palette) < ICON_COLOURS:
        palette.append(palette[0])      # unused entries, kept black
    return palette, colours_in_use


def render_icon():
    """Returns (rows of palette indices, rows of transparency flags), top-down."""
    palette, used = build_icon_palette()
    offsets = subsample_offsets()
    colours, transparent = [], []
    for py in range(ICON_SIZE):
        colour_row, mask_row = [], []
        for px in range(ICON_SIZE):
            samples = [icon_scene_colour(px + dx, py + dy) for dx, dy in offsets]
            opaque = [s for s in samples if s is not None]
            if len(opaque) * 2 < len(samples):
                colour_row.append(0)        # black under a transparent mask bit
                mask_row.append(True)
                continue
            average = tuple(sum(s[i] for s in opaque) / len(opaque)
                            for i in range(3))
            index = nearest_index(palette[:used], average, excluded={0})
            colour_row.append(index)
            mask_row.append(False)
        colours.append(colour_row)
        transparent.append(mask_row)
    return palette, colours, transparent


# ==========================================================================
# File writers

def row_stride(width, bits_per_pixel):
    """Bytes per row, padded to a multiple of four."""
    return ((width * bits_per_pixel + 31) // 32) * 4


def info_header(width, height, bits_per_pixel, image_size, colours_used):
    return struct.pack("<IiiHHIIiiII", BMP_INFO_HEADER_SIZE, width, height,
                       1, bits_per_pixel, BI_RGB, image_size,
                       PIXELS_PER_METRE, PIXELS_PER_METRE, colours_used, 0)


def palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def pack_8bpp_rows(rows, width):
    """Bottom-up 8 bpp pixel data."""
    stride = row_stride(width, 8)
    data = bytearray()
    for row in reversed(rows):
        data += bytes(row)
        data += bytes(stride - width)
    return bytes(data)


def pack_4bpp_rows(rows, width):
    stride = row_stride(width, 4)
    data = bytearray()
    for row in reversed(rows):
        packed = bytearray()
        for i in range(0, width, 2):
            high = row[i]
            low = row[i + 1] if i + 1 < width else 0
            packed.append((high << 4) | low)
        data += packed + bytes(stride - len(packed))
    return bytes(data)


def pack_1bpp_rows(rows, width):
    stride = row_stride(width, 1)
    data = bytearray()
    for row in reversed(rows):
        packed = bytearray((width + 7) // 8)
        for i, bit in enumerate(row):
            if bit:
                packed[i // 8] |= 0x80 >> (i % 8)
        data += packed + bytes(stride - len(packed))
    return bytes(data)


def bmp_bytes(rows, palette):
    width, height = len(rows[0]), len(rows)
    pixels = pack_8bpp_rows(rows, width)
    offset = BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE + RGBQUAD_SIZE * len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return (file_header
            + info_header(width, height, 8, len(pixels), len(palette))
            + palette_bytes(palette) + pixels)


def ico_bytes(palette, colours, transparent):
    width, height = len(colours[0]), len(colours)
    xor = pack_4bpp_rows(colours, width)
    and_mask = pack_1bpp_rows(transparent, width)
    # The image header's height counts both the XOR and the AND bitmap.
    image = (info_header(width, 2 * height, ICON_BITS_PER_PIXEL,
                         len(xor) + len(and_mask), len(palette))
             + palette_bytes(palette) + xor + and_mask)
    directory = struct.pack("<HHH", 0, ICO_TYPE_ICON, 1)
    entry = struct.pack("<BBBBHHII", width, height, len(palette), 0,
                        1, ICON_BITS_PER_PIXEL, len(image),
                        ICO_DIR_SIZE + ICO_ENTRY_SIZE)
    return directory + entry + image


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

    palette = build_button_palette()
    for digit in sorted(GLYPHS):
        for lit in (False, True):
            name = "input%s_%s.bmp" % (digit, "lit" if lit else "unlit")
            rows = render_button(digit, lit, palette)
            write_file(os.path.join(out_dir, name), bmp_bytes(rows, palette))

    icon_palette, colours, transparent = render_icon()
    write_file(os.path.join(out_dir, "selvix.ico"),
               ico_bytes(icon_palette, colours, transparent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
