"""A screenshot of the program's window, read pixel by pixel."""

import re
import subprocess
from collections import Counter

from screen import Rect


class Shot:
    """A screenshot of the window, read pixel by pixel (ImageMagick's convert)."""

    def __init__(self, path, window_rect):
        data = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              check=True, timeout=30).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if header is None:
            raise AssertionError("%s: not an 8-bit picture" % path)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.data = data[header.end():]
        # The screenshot starts at the window's corner, cut to the screen.
        self.left, self.top = max(window_rect.left, 0), max(window_rect.top, 0)

    def pixel(self, x, y):
        """The colour at screen position x, y."""
        i = 3 * ((y - self.top) * self.width + (x - self.left))
        return tuple(self.data[i:i + 3])

    def pixels(self, rect):
        """(x, y, colour) for every pixel of the screen rectangle `rect`."""
        for y in range(max(rect.top, self.top), min(rect.bottom, self.top + self.height)):
            for x in range(max(rect.left, self.left), min(rect.right, self.left + self.width)):
                yield x, y, self.pixel(x, y)

    def count(self, rect, colour):
        return sum(1 for _x, _y, c in self.pixels(rect) if c == colour)

    def count_reddish(self, rect):
        """Pixels that are clearly red, pure or blended into the background."""
        return sum(1 for _x, _y, (r, g, b) in self.pixels(rect) if r >= 150 and g <= 110 and b <= 110)

    def most_common(self, rect):
        return Counter(c for _x, _y, c in self.pixels(rect)).most_common(1)[0][0]

    def ink(self, rect, background):
        """Bounding box (Rect) of the pixels in `rect` that differ from
        `background`, or None when there are none."""
        points = [(x, y) for x, y, c in self.pixels(rect) if c != background]
        if not points:
            return None
        xs, ys = [x for x, _y in points], [y for _x, y in points]
        return Rect(min(xs), min(ys), max(xs) + 1, max(ys) + 1)
