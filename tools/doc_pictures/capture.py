"""The pictures' screen: the windows X shows on the session's display, a
screenshot once what is to be pictured has settled, and the README's PNG
cut from it (the windows alone, on a transparent margin, in an 8-bit
palette, without metadata)."""

import os
import subprocess
import time

from screen import POLL_INTERVAL, Rect
from wine_session import SCREEN

# Transparent pixels around what a picture shows.
MARGIN = 6
# How long the screen may take to show a window or to settle: the deadline of
# a failure only, since every wait ends as soon as its condition holds.
SETTLE_TIMEOUT = 30


class CaptureError(Exception):
    pass


def _x11(session, *command):
    """The output of an X client run on the session's display."""
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, DISPLAY=session.display), timeout=30,
                          check=True).stdout.decode()


def visible_windows(session):
    """The rectangles of the top-level windows X shows (every Wine window
    is one, a menu or message box included), the root window left out."""
    rects = []
    for window in _x11(session, "xdotool", "search", "--onlyvisible", "--maxdepth", "1",
                       "--name", "").split():
        geometry = dict(line.split("=", 1) for line in _x11(
            session, "xdotool", "getwindowgeometry", "--shell", window).split())
        left, top = int(geometry["X"]), int(geometry["Y"])
        rect = Rect(left, top, left + int(geometry["WIDTH"]), top + int(geometry["HEIGHT"]))
        if rect != Rect(0, 0, *SCREEN):
            rects.append(rect)
    return sorted(rects, key=lambda r: (r.top, r.left))


def wait_windows(session, count, besides=(), timeout=SETTLE_TIMEOUT):
    """Waits until X shows `count` windows other than those in `besides`;
    returns their rectangles."""
    deadline = time.monotonic() + timeout
    while True:
        rects = [r for r in visible_windows(session) if r not in besides]
        if len(rects) == count:
            return rects
        if time.monotonic() >= deadline:
            raise CaptureError("%d windows shown, not %d: %s" % (len(rects), count, rects))
        time.sleep(POLL_INTERVAL)


def _pixels(path, rects):
    """The raw pixels of each rectangle of a screenshot."""
    return [subprocess.run(["convert", str(path), "-crop", "%dx%d+%d+%d" % (
        r.width, r.height, r.left, r.top), "+repage", "rgb:-"], stdout=subprocess.PIPE,
        check=True, timeout=30).stdout for r in rects]


def settled(session, rects, path, unlike=None, timeout=SETTLE_TIMEOUT):
    """Screenshots of the display into `path` until the rectangles show the
    same pixels twice in a row (every window painted) and, with `unlike`,
    pixels other than those; returns those pixels."""
    deadline = time.monotonic() + timeout
    before = None
    while True:
        if not session.screenshot(path):
            raise CaptureError("no screenshot of %s" % session.display)
        now = _pixels(path, rects)
        if now == before and now != unlike:
            return now
        if time.monotonic() >= deadline:
            raise CaptureError("the screen did not settle within %ss" % timeout)
        before = now
        time.sleep(POLL_INTERVAL)


def save_picture(screenshot, rects, target):
    """The rectangles of a screenshot, in their places, on a transparent
    ground reaching MARGIN pixels beyond them, as an 8-bit palette PNG
    (exact up to 256 colours) without metadata."""
    left = min(r.left for r in rects) - MARGIN
    top = min(r.top for r in rects) - MARGIN
    width = max(r.right for r in rects) + MARGIN - left
    height = max(r.bottom for r in rects) + MARGIN - top
    command = ["convert", "-size", "%dx%d" % (width, height), "xc:none"]
    for r in rects:
        command += ["(", str(screenshot), "-crop", "%dx%d+%d+%d" % (r.width, r.height, r.left, r.top),
                    "+repage", ")", "-geometry", "+%d+%d" % (r.left - left, r.top - top),
                    "-composite"]
    command += ["+dither", "-colors", "256", "-strip", "PNG8:%s" % target]
    target.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(command, check=True, timeout=60)
