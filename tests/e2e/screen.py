"""What the program shows, as the probe reads it: rectangles, the main
window with its controls, message boxes (which can be pressed) and the menu."""

import re
import time
from dataclasses import dataclass, field, replace

from expect import CHECKED_COMMANDS, IDCANCEL, IDNO, IDOK, IDYES, PICTURE_IDS, PICTURES

# Waiting for a box, a window, an exit: each wait ends as soon as what it
# waits for is there, so the deadline only bounds a failure; it leaves room
# for a busy machine that runs i386 through emulation.
DEFAULT_WAIT = 45
# Between two looks while waiting for a change: each look costs the probe's
# time, and under emulation the probe's time is the program's.
POLL_INTERVAL = 0.05
PRESS_AGAIN_AFTER = 3      # a click not answered by then is given again

# The names Box.press() accepts for the standard buttons (the button texts
# depend on the prefix's locale: English "&Yes", Polish "&Tak").
BUTTON_NAMES = {
    "ok": IDOK, "idok": IDOK,
    "cancel": IDCANCEL, "anuluj": IDCANCEL, "idcancel": IDCANCEL,
    "yes": IDYES, "tak": IDYES, "idyes": IDYES,
    "no": IDNO, "nie": IDNO, "idno": IDNO,
}


@dataclass(frozen=True)
class Rect:
    left: int
    top: int
    right: int
    bottom: int

    @classmethod
    def of(cls, d):
        return cls(d["left"], d["top"], d["right"], d["bottom"])

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


@dataclass(frozen=True)
class Control:
    hwnd: int
    id: int
    cls: str
    text: str
    style: int
    visible: bool
    rect: Rect
    checked: bool = False     # a button-like control that reads checked (BM_GETCHECK)

    @property
    def is_group_box(self):
        return self.cls.lower() == "button" and (self.style & 0xF) == 7  # BS_GROUPBOX


@dataclass(frozen=True)
class WindowState:
    """The main window (class TForm1) of one process, as seen from outside."""
    hwnd: int
    pid: int
    caption: str
    visible: bool
    minimized: bool
    rect: Rect
    client: Rect
    controls: tuple

    @classmethod
    def of(cls, d):
        controls = tuple(Control(c["hwnd"], c["id"], c["class"], c["text"], c["style"],
                                 c["visible"], Rect.of(c["rect"]), c["checked"])
                         for c in d["controls"])
        return cls(d["hwnd"], d["pid"], d["caption"], d["visible"], d["minimized"],
                   Rect.of(d["rect"]), Rect.of(d["client"]), controls)

    @property
    def groups(self):
        """The group boxes, left to right: [(caption, Rect)]."""
        boxes = [c for c in self.controls if c.is_group_box]
        return [(c.text, c.rect) for c in sorted(boxes, key=lambda c: c.rect.left)]

    @property
    def pictures(self):
        """{picture id: Control} for the sixteen input pictures, each at the
        place of its input's control and visible while that control shows it
        (the unlit picture unless the control reads checked)."""
        controls = {c.id: c for c in self.controls if c.id in PICTURE_IDS}
        shown = {}
        for inputs in PICTURES.values():
            for unlit, lit in inputs.values():
                control = controls.get(unlit)
                if control is not None:
                    shown[unlit] = replace(control, visible=control.visible and not control.checked)
                    shown[lit] = replace(control, id=lit, visible=control.visible and control.checked)
        return shown

    def picture_visible(self, picture_id):
        return self.pictures[picture_id].visible

    def lit(self, channel):
        """The inputs of `channel` ("A" or "B") shown lit, sorted."""
        pictures = self.pictures
        return sorted(n for n, (unlit, _lit) in PICTURES[channel].items()
                      if unlit in pictures and not pictures[unlit].visible)

    def __repr__(self):
        return "WindowState(pid=%d, visible=%s, rect=%s, groups=%s, lit A=%s, lit B=%s)" % (
            self.pid, self.visible,
            (self.rect.left, self.rect.top, self.rect.right, self.rect.bottom),
            [text for text, _rect in self.groups], self.lit("A"), self.lit("B"))


@dataclass
class Box:
    """A visible message box (#32770)."""
    hwnd: int
    pid: int
    caption: str
    text: str
    icon: bool
    buttons: list          # button texts as shown ("OK", "&Yes", ...)
    button_ids: list
    rect: Rect
    owner: int = 0         # the owner window's handle; 0 for none
    probe: object = field(default=None, repr=False, compare=False)

    @classmethod
    def of(cls, d, probe):
        text = d["text"] if d["text"] is not None else ""
        return cls(d["hwnd"], d["pid"], d["caption"], text, d["icon"],
                   [b["text"] for b in d["buttons"]], [b["id"] for b in d["buttons"]],
                   Rect.of(d["rect"]), d["owner"], probe)

    @property
    def text_lf(self):
        """The text with Windows line breaks as plain \\n."""
        return self.text.replace("\r\n", "\n")

    @property
    def button_labels(self):
        """Button texts without the & of their accelerators."""
        return [re.sub(r"&(.)", r"\1", t) for t in self.buttons]

    def plain_view(self):
        """(caption, text, button ids, button labels, icon shown); compare
        with expect.plain_message()."""
        return (self.caption, self.text_lf, self.button_ids, self.button_labels, self.icon)

    def style(self):
        """{"icon": kind, "default_id": id} of the box while it is shown. The
        icon is told by its pixels on the screen: "error", "question",
        "warning", "information", "application", "none", or "unknown" when
        the pictures match none of the system's icons; default_id is the
        default button's id (-1 for none)."""
        answer = self.probe.run("box-style", self.hwnd)
        return {"icon": answer["icon"], "default_id": answer["default_id"]}

    def press(self, which="OK", timeout=DEFAULT_WAIT):
        """Clicks a button (BM_CLICK): by a standard name or id ("OK", "Yes",
        "Tak", "No", "Nie", "IDYES", 6, ...) or by its exact text. Waits until
        the box is gone. A click that does not reach the box (a busy machine:
        the probe's send timed out, or a box not yet taking input swallowed
        it) is given again while the box is still there."""
        if isinstance(which, int):
            target = "#%d" % which
        elif which.lower() in BUTTON_NAMES:
            target = "#%d" % BUTTON_NAMES[which.lower()]
        else:
            target = which
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self._gone():
                return
            answer = self.probe.run("press", self.hwnd, target, check=False)
            if not answer.get("ok") and self._gone():
                return
            if not answer.get("ok"):
                raise AssertionError("pressing %r on box %r: %s"
                                     % (which, self.text, answer.get("error")))
            if self._wait_gone(min(deadline, time.monotonic() + PRESS_AGAIN_AFTER)):
                return
        raise AssertionError("box %r still shown %ss after pressing %r" % (self.text, timeout, which))

    def _gone(self):
        boxes = self.probe.run("boxes", "--pid", self.pid)["boxes"]
        return all(b["hwnd"] != self.hwnd for b in boxes)

    def _wait_gone(self, until):
        while time.monotonic() < until:
            if self._gone():
                return True
            time.sleep(POLL_INTERVAL)
        return False


class Menu:
    """The main window's menu as read inside the program by the hook DLL."""

    def __init__(self, tree):
        self.tree = tree
        self.items = {}
        self._walk(tree.get("items", []))

    def _walk(self, items):
        for item in items:
            if not item["separator"]:
                self.items.setdefault(item["id"], item)
            self._walk(item.get("items", []))

    def checked(self, command_id):
        return self.items[command_id]["checked"]

    @property
    def checks(self):
        """{command id: checked} for the six items that carry a check mark."""
        return {i: self.items[i]["checked"] for i in CHECKED_COMMANDS if i in self.items}
