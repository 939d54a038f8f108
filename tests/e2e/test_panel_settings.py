"""The switch panel and its settings, end to end: the layout of the window,
the stored state shown and sent at start-up, the clicks and menu commands and
the control bytes they send, the options stored at each toggle, the save on
close, a stored value of the wrong type, what the window looks like on
screen (from its pixels), the layout at 96 to 192 dpi and again when the
window is told its screen's resolution changed.

Set SELVIX_UPDATE_SCREENSHOT=1 to have test_lit_inputs_and_disconnected_captions_show_on_screen
write the README's screenshot, docs/window.png, and
test_layout_at_96_to_192_dpi_keeps_every_place_and_clips_nothing the window at
100 % and 200 %, docs/window-100.png and docs/window-200.png, from the windows
they check.
"""

import math
import os
import subprocess
import time
import unittest

import harness
from harness import (BLANKING_PAUSE_MS, PICTURES, ROOT, SETTINGS_KEY, TITLE, E2ETestCase, Rect,
                     control_byte, control_bytes)

A, B = PICTURES["A"], PICTURES["B"]
UNLIT, LIT = 0, 1          # index into PICTURES[channel][input]

CMD_ROZ_A = harness.CMD_DISCONNECT_A
CMD_ROZ_B = harness.CMD_DISCONNECT_B
CMD_WYG = harness.CMD_BLANKING
CMD_RAZEM = harness.CMD_TOGETHER
CMD_SKROTY = harness.CMD_HOTKEYS
CMD_REMOTE = harness.CMD_REMOTE_CONTROL

CAPTION_CONNECTED = {"A": "Kanał A", "B": "Kanał B"}
CAPTION_DISCONNECTED = {"A": "Kanał A - Rozłączony !", "B": "Kanał B - Rozłączony !"}

DEFAULTS = {"Wygaszenie": 0, "Razem": 0, "StanA": 1, "StanB": 1,
            "Pozycja_gora": 193, "Pozycja_lewo": 328}

# The layout, in pixels: the client area, the boxes in the client area, the
# input places in a box, the credit label in the client area.
CLIENT_SIZE = (400, 218)
BOX_PLACES = {"B": (16, 16), "A": (208, 16)}
BOX_SIZE = (177, 177)
INPUT_PLACES = {1: (104, 104), 2: (104, 24), 3: (16, 104), 4: (16, 24)}
PICTURE_SIZE = (57, 57)
BUTTON_SIZE = 50            # the button picture, centred in its place
# The red band of a lit button: the ring between these radii at BUTTON_SIZE.
BAND_RADII = (15.5, 19.5)
CREDIT_LABEL = (17, 197, 72, 16)    # left, top, width, height

MENU = [
    ("Start", [(harness.CMD_START_WITH_WINDOWS, "Startuj z Windows"),
               (harness.CMD_START_WITH_WINDOWS_AUTO, "Startuj z Windows (auto)")]),
    ("Ustawienia", [(CMD_ROZ_A, 'Rozłącz kanał "A"'),
                    (CMD_ROZ_B, 'Rozłącz kanał "B"'),
                    (CMD_WYG, "Przełączaj z wygaszeniem"),
                    (CMD_RAZEM, "Przełączaj oba kanły razem"),
                    (CMD_SKROTY, "Skróty klawiszowe…"),
                    (harness.CMD_TRAY, "Ikona w zasobniku"),
                    (CMD_REMOTE, "Sterowanie zdalne…")]),
    # With no presets stored: saving and removing one.
    ("Presety", [(511, "Zapisz jako preset…"), (512, "Usuń preset…")]),
    ("Serwis", [(harness.CMD_SERVICE_TOOL, "MProg")]),
]

PURE_RED = (255, 0, 0)
PURE_BLUE = (0, 0, 255)      # the bitmaps' transparent colour
DESKTOP_KEY = r"Control Panel\Desktop"
DOCS_SCREENSHOT = ROOT / "docs" / "window.png"
DOCS_SCREENSHOTS_AT = {96: ROOT / "docs" / "window-100.png", 192: ROOT / "docs" / "window-200.png"}

def scaled(length, dpi):
    """A length designed at 120 dpi as the window lays it out at `dpi`: as it
    is up to 120, grown above, to the nearest pixel."""
    scale = max(dpi, 120)
    return (length * scale + 60) // 120


def band_area(size):
    """The red band's area, in pixels, on a button picture of `size`."""
    inner, outer = (radius * size / BUTTON_SIZE for radius in BAND_RADII)
    return math.pi * (outer * outer - inner * inner)


def update_docs_screenshot(path, target):
    """Copies a screenshot into docs/ for the README, without metadata."""
    target.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["convert", str(path), "-strip", str(target)], check=True, timeout=30)


def relative(rect, origin):
    """(left, top, width, height) of `rect` relative to the corner of `origin`."""
    return (rect.left - origin.left, rect.top - origin.top, rect.width, rect.height)


def inside(inner, outer):
    return (outer.left <= inner.left and inner.right <= outer.right
            and outer.top <= inner.top and inner.bottom <= outer.bottom)


def channel_boxes(state):
    """{"B": left group box, "A": right group box} (Control objects)."""
    boxes = sorted((c for c in state.controls if c.is_group_box), key=lambda c: c.rect.left)
    if len(boxes) != 2:
        raise AssertionError("expected two group boxes, found %r" % boxes)
    return {"B": boxes[0], "A": boxes[1]}


def credit_label(state):
    labels = [c for c in state.controls
              if c.cls.lower() == "static" and c.id not in harness.PICTURE_IDS]
    if len(labels) != 1:
        raise AssertionError("expected one label besides the pictures, found %r" % labels)
    return labels[0]


def panel(state):
    """What the panel shows: lit inputs and captions of both channels."""
    boxes = channel_boxes(state)
    return {"lit A": state.lit("A"), "lit B": state.lit("B"),
            "caption A": boxes["A"].text, "caption B": boxes["B"].text}


def expected_panel(lit_a, lit_b, disconnected=()):
    return {"lit A": lit_a, "lit B": lit_b,
            "caption A": (CAPTION_DISCONNECTED if "A" in disconnected else CAPTION_CONNECTED)["A"],
            "caption B": (CAPTION_DISCONNECTED if "B" in disconnected else CAPTION_CONNECTED)["B"]}


def channel_checks(menu):
    return {name: menu.checked(cmd) for name, cmd in
            (("RozA", CMD_ROZ_A), ("RozB", CMD_ROZ_B), ("wyg", CMD_WYG), ("razem", CMD_RAZEM))}


def expected_checks(roz_a=False, roz_b=False, wyg=False, razem=False):
    return {"RozA": roz_a, "RozB": roz_b, "wyg": wyg, "razem": razem}


def caption_strip(box):
    """The band of a group box above its pictures, where its caption is drawn."""
    top_of_pictures = min(top for _left, top in INPUT_PLACES.values())
    return Rect(box.rect.left, box.rect.top, box.rect.right, box.rect.top + top_of_pictures)


def picture_area(state, channel, number):
    """The screen rectangle of an input's picture (both layers lie there)."""
    return state.pictures[PICTURES[channel][number][UNLIT]].rect


class PanelSettingsTest(E2ETestCase):

    # --- helpers -----------------------------------------------------------

    def assert_stored(self, expected):
        """The settings key holds exactly `expected` ({name: int} as REG_DWORD,
        or {name: (type, data)})."""
        want = {name: value if isinstance(value, tuple) else ("dword", value)
                for name, value in expected.items()}
        self.assertEqual(self.stored(), want)

    def wait_stored(self, name, value, timeout=3.0):
        expected = ("dword", value & 0xFFFFFFFF)
        stored = self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, name),
                               lambda stored: stored == expected, timeout)
        self.assertEqual(stored, expected, "%s right after the toggle" % name)

    def wait_panel(self, app, expected, timeout=5.0):
        """Waits until the panel shows `expected` (see panel()); asserts it."""
        try:
            return app.wait_until(lambda s: panel(s) == expected, timeout, what=repr(expected))
        except AssertionError:
            state = app.window()
            self.assertIsNotNone(state, "the window is gone")
            self.assertEqual(panel(state), expected)
            return state

    def assert_layout(self, state, dpi=120):
        """Window, boxes, pictures and credit label at the places of the
        layout, designed at 120 dpi: as they are up to 120, grown above."""
        def at(left, top, width, height):
            """A rectangle of the design as the window lays it out at `dpi`."""
            return (scaled(left, dpi), scaled(top, dpi), scaled(width, dpi), scaled(height, dpi))

        self.assertEqual(state.caption, TITLE)
        self.assertEqual((state.client.width, state.client.height),
                         tuple(scaled(length, dpi) for length in CLIENT_SIZE))
        self.assertTrue(inside(state.client, state.rect))
        self.assertTrue(state.groups[0][0].startswith("Kanał B"), "channel B is the left box")
        boxes = channel_boxes(state)
        for channel in ("A", "B"):
            box = boxes[channel].rect
            box_place = at(*BOX_PLACES[channel], *BOX_SIZE)
            self.assertEqual(relative(box, state.client), box_place,
                             "box of channel %s" % channel)
            for number, place in INPUT_PLACES.items():
                # Placed in the window's design coordinates, then seen from the box.
                left, top, width, height = at(BOX_PLACES[channel][0] + place[0],
                                              BOX_PLACES[channel][1] + place[1], *PICTURE_SIZE)
                for layer in (UNLIT, LIT):
                    picture = state.pictures[PICTURES[channel][number][layer]]
                    self.assertEqual(relative(picture.rect, box),
                                     (left - box_place[0], top - box_place[1], width, height),
                                     "channel %s input %d, %s picture" % (
                                         channel, number, ("unlit", "lit")[layer]))
            self.assertEqual(len(state.pictures), 16)
        label = credit_label(state)
        self.assertEqual(relative(label.rect, state.client), at(*CREDIT_LABEL))
        self.assertTrue(label.text.strip(), "the credit label has a text")
        self.assertTrue(label.visible)
        for control in state.controls:
            if control.visible:
                self.assertTrue(inside(control.rect, state.client),
                                "%r lies in the client area" % (control,))

    def set_log_pixels(self, dpi):
        self.reg_set("HKCU", DESKTOP_KEY, "LogPixels", "dword", dpi)

    # --- tests ---------------------------------------------------------------

    def test_first_start_stores_the_defaults_and_lays_out_the_panel(self):
        self.assertIsNone(self.stored(), "no settings before the first start")
        app = self.start()
        state = app.wait_window()
        self.assert_stored(DEFAULTS)
        self.assertEqual(self.log.write_bytes(app.run), control_bytes([(1, 1), (1, 1)]))
        self.assertEqual(control_byte(1, 1), 0xFF)

        # No window manager here: the outer rectangle is where the program put it.
        self.assertEqual((state.rect.left, state.rect.top), (328, 193))
        self.assert_layout(state)
        self.assertEqual(panel(state), expected_panel([1], [1]))
        self.assertEqual(app.boxes(), [])

        menu = app.menu()
        self.assertEqual([(item["text"], [(sub["id"], sub["text"]) for sub in item["items"]])
                          for item in menu.tree["items"]], MENU)
        self.assertFalse(any(item["separator"] for item in menu.items.values()))
        self.assertEqual(menu.checks, {cmd: False for cmd in harness.CHECKED_COMMANDS})

        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_stored_settings_are_sent_and_shown_at_start(self):
        cases = [
            # name, stored values, pairs sent (A code, B code), indexes of the
            # writes followed by the blanking pause, lit A, lit B, disconnected,
            # menu checks, window corner
            ("A disconnected on 3, B on 2",
             {"StanA": 13, "StanB": 2},
             [(13, 1), (13, 2)], [], [], [2], "A",
             expected_checks(roz_a=True), (328, 193)),
            ("together and blanking on, B disconnected, stored position",
             {"Wygaszenie": 1, "Razem": 1, "StanA": 3, "StanB": 13,
              "Pozycja_gora": 40, "Pozycja_lewo": 25},
             [(13, 13), (3, 3), (3, 13)], [0], [3], [], "B",
             expected_checks(roz_b=True, wyg=True, razem=True), (25, 40)),
            ("blanking stored as 2, position partly off the screen",
             {"Wygaszenie": 2, "StanA": 2, "StanB": 3,
              "Pozycja_gora": 700, "Pozycja_lewo": -120},
             [(12, 1), (2, 1), (2, 13), (2, 3)], [0, 2], [2], [3], "",
             expected_checks(wyg=True), (-120, 700)),
        ]
        for (name, values, pairs, paused, lit_a, lit_b, disconnected,
             checks, corner) in cases:
            with self.subTest(name):
                self.new_case(name)
                for value_name, data in values.items():
                    self.reg_set("HKCU", SETTINGS_KEY, value_name, "dword", data)
                app = self.start()
                state = app.wait_window()
                writes = self.wait_bytes(app, control_bytes(pairs))
                for index in paused:
                    self.assert_paused(writes, index, name)
                for index in set(range(len(writes) - 1)) - set(paused):
                    self.assertLess(writes[index + 1][0] - writes[index][0], BLANKING_PAUSE_MS,
                                    "no pause after write %d" % index)
                self.assertEqual(panel(state), expected_panel(lit_a, lit_b, disconnected))
                self.assertEqual(channel_checks(app.menu()), checks)
                self.assertEqual((state.rect.left, state.rect.top), corner)
                self.assertEqual(app.boxes(), [])
                # Stored values are kept as they are; the missing ones get their defaults.
                self.assert_stored(dict(DEFAULTS, **values))

    def test_clicks_and_menu_commands_send_the_control_bytes(self):
        app = self.start()
        app.wait_window()
        click, command = app.click, app.command
        steps = [
            # name, action, pairs sent, blanked (a pause after the first of
            # them), lit A, lit B, disconnected channels, menu checks
            ("A input 3", (click, A[3][UNLIT]),
             [(3, 1)], False, [3], [1], "", expected_checks()),
            ("blanking on", (command, CMD_WYG),
             [], False, [3], [1], "", expected_checks(wyg=True)),
            ("B input 2, blanked", (click, B[2][UNLIT]),
             [(3, 12), (3, 2)], True, [3], [2], "", expected_checks(wyg=True)),
            ("A's lit input 3 sends again, blanked", (click, A[3][LIT]),
             [(13, 2), (3, 2)], True, [3], [2], "", expected_checks(wyg=True)),
            ("B's lit input 2 does nothing", (click, B[2][LIT]),
             [], False, [3], [2], "", expected_checks(wyg=True)),
            ("disconnect A, no blanking pause", (command, CMD_ROZ_A),
             [(13, 2)], False, [], [2], "A", expected_checks(roz_a=True, wyg=True)),
            ("A input 1 while A is disconnected", (click, A[1][UNLIT]),
             [], False, [], [2], "A", expected_checks(roz_a=True, wyg=True)),
            ("reconnect A, blanked", (command, CMD_ROZ_A),
             [(13, 2), (3, 2)], True, [3], [2], "", expected_checks(wyg=True)),
            ("blanking off", (command, CMD_WYG),
             [], False, [3], [2], "", expected_checks()),
            ("together on sends nothing", (command, CMD_RAZEM),
             [], False, [3], [2], "", expected_checks(razem=True)),
            ("A input 4 moves B too", (click, A[4][UNLIT]),
             [(4, 4)], False, [4], [4], "", expected_checks(razem=True)),
            ("disconnect B", (command, CMD_ROZ_B),
             [(4, 14)], False, [4], [], "B", expected_checks(roz_b=True, razem=True)),
            ("B input 1 while B is disconnected", (click, B[1][UNLIT]),
             [], False, [4], [], "B", expected_checks(roz_b=True, razem=True)),
            ("A input 2 moves disconnected B", (click, A[2][UNLIT]),
             [(2, 12)], False, [2], [], "B", expected_checks(roz_b=True, razem=True)),
            ("reconnect B", (command, CMD_ROZ_B),
             [(2, 2)], False, [2], [2], "", expected_checks(razem=True)),
            ("together off", (command, CMD_RAZEM),
             [], False, [2], [2], "", expected_checks()),
            ("B input 3 leaves A alone", (click, B[3][UNLIT]),
             [(2, 3)], False, [2], [3], "", expected_checks()),
        ]
        sent = control_bytes([(1, 1), (1, 1)])
        # Each step builds on the one before: the first failing step ends the test.
        for name, (act, target), pairs, blanked, lit_a, lit_b, disconnected, checks in steps:
            with self.step(name):
                before = len(sent)
                act(target)
                if not pairs:
                    # Nothing to wait for: give the program time to act wrongly.
                    self.assert_stays(lambda: len(self.log.write_bytes(app.run)) == before,
                                      "nothing sent", seconds=0.4)
                sent = sent + control_bytes(pairs)
                writes = self.wait_bytes(app, sent)
                if blanked:
                    self.assert_paused(writes, before, name)
                self.wait_panel(app, expected_panel(lit_a, lit_b, disconnected))
                self.assertEqual(channel_checks(app.menu()), checks)
        self.assertEqual(app.boxes(), [])
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_options_are_stored_at_each_toggle_and_not_at_close(self):
        app = self.start()
        app.wait_window()
        toggles = [
            # menu command, registry value, stored afterwards, checks afterwards
            (CMD_WYG, "Wygaszenie", 1, expected_checks(wyg=True)),
            (CMD_RAZEM, "Razem", 1, expected_checks(wyg=True, razem=True)),
            (CMD_WYG, "Wygaszenie", 0, expected_checks(razem=True)),
            (CMD_RAZEM, "Razem", 0, expected_checks()),
            (CMD_RAZEM, "Razem", 1, expected_checks(razem=True)),
        ]
        for command, value, data, checks in toggles:
            with self.step("%s toggled to %d" % (value, data)):
                app.command(command)
                self.wait_stored(value, data)
                self.assertTrue(app.running)
                self.assertEqual(channel_checks(app.menu()), checks)
        self.assertEqual(self.log.write_bytes(app.run), control_bytes([(1, 1), (1, 1)]),
                         "toggling an option sends nothing")

        # Closing saves the position and the codes, not the options.
        self.reg_set("HKCU", SETTINGS_KEY, "Wygaszenie", "dword", 5)
        self.reg_set("HKCU", SETTINGS_KEY, "Razem", "dword", 0)
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assert_stored(dict(DEFAULTS, Wygaszenie=5, Razem=0))

    def test_closing_saves_position_and_codes_and_the_next_start_restores_them(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_gora", "dword", 57)
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_lewo", "dword", 91)
        first = self.start()
        state = first.wait_window()
        self.assertEqual((state.rect.left, state.rect.top), (91, 57))
        # A click is input, which the program takes only after the messages
        # posted to it: the command waits until the click has been acted on.
        first.click(B[3][UNLIT])
        self.wait_bytes(first, control_bytes([(1, 1), (1, 1), (1, 3)]))
        first.command(CMD_ROZ_A)
        self.wait_bytes(first, control_bytes([(1, 1), (1, 1), (1, 3), (11, 3)]))
        self.wait_panel(first, expected_panel([], [3], "A"))

        # Other values in the key now: closing must write its own.
        for name, data in (("StanA", 4), ("StanB", 4), ("Pozycja_gora", 0), ("Pozycja_lewo", 0)):
            self.reg_set("HKCU", SETTINGS_KEY, name, "dword", data)
        first.close()
        self.assertEqual(first.wait_exit(), 0)
        saved = dict(DEFAULTS, StanA=11, StanB=3, Pozycja_gora=57, Pozycja_lewo=91)
        self.assert_stored(saved)

        second = self.start()
        state = second.wait_window()
        self.wait_bytes(second, control_bytes([(11, 1), (11, 3)]))
        self.assertEqual(panel(state), expected_panel([], [3], "A"))
        self.assertEqual(channel_checks(second.menu()), expected_checks(roz_a=True))
        self.assertEqual((state.rect.left, state.rect.top), (91, 57))
        second.close()
        self.assertEqual(second.wait_exit(), 0)
        self.assert_stored(saved)

    def test_a_policy_greys_its_option_and_a_machine_default_counts_for_a_user_without_one(self):
        policies = r"Software\Policies\TAVERON\selvix"
        self.reg_set("HKLM", policies, "Wygaszenie", "dword", 1)
        self.reg_set("HKLM", SETTINGS_KEY, "Razem", "dword", 1)
        self.addCleanup(self.probe.reg_delete_key, "HKLM", policies)
        self.addCleanup(self.probe.reg_delete_key, "HKLM", SETTINGS_KEY)
        app = self.start()
        app.wait_window()
        # Blanking and together mode from the start: both channels blanked as
        # they are loaded, channel A following channel B.
        self.wait_bytes(app, control_bytes([(11, 11), (1, 1), (11, 11), (1, 1)]))
        menu = app.menu()
        self.assertEqual(channel_checks(menu), expected_checks(wyg=True, razem=True))
        self.assertEqual((menu.items[CMD_WYG]["grayed"], menu.items[CMD_RAZEM]["grayed"]),
                         (True, False))
        stored = self.stored()
        self.assertNotIn("Wygaszenie", stored, "a policy's value is not the user's")
        self.assertNotIn("Razem", stored, "a machine default is not copied to the user")

        # The greyed item changes nothing, even asked for from outside.
        app.command(CMD_WYG)
        app.command(CMD_RAZEM)
        self.assertEqual(channel_checks(app.menu()), expected_checks(wyg=True, razem=False))
        self.assertNotIn("Wygaszenie", self.stored())
        self.assertEqual(self.stored()["Razem"], ("dword", 0))
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_stored_value_of_the_wrong_type_ends_the_start_with_the_error_box(self):
        cases = [
            # value, its string data, message, pairs sent before it, values
            # stored afterwards besides it
            ("StanA", "1", "Invalid data type for 'StanA'", [],
             {"Wygaszenie": 0, "Razem": 0}),
            # Judged by the size in the system's ANSI code page with the
            # terminator: three characters fit in four bytes, four do not.
            ("StanA", "123", "Invalid data type for 'StanA'", [],
             {"Wygaszenie": 0, "Razem": 0}),
            ("StanA", "1234", "Failed to get data for 'StanA'", [],
             {"Wygaszenie": 0, "Razem": 0}),
            ("StanB", "1", "Invalid data type for 'StanB'", [(1, 1)],
             {"Wygaszenie": 0, "Razem": 0, "StanA": 1}),
        ]
        for name, data, message, pairs, others in cases:
            with self.subTest(name=name, data=data):
                self.new_case("%s %s" % (name, data))
                self.reg_set("HKCU", SETTINGS_KEY, name, "sz", data)
                app = self.start()
                exit_code, ever_visible, boxes = self.follow_run(app)
                self.assertEqual(exit_code, 0)
                self.assertFalse(ever_visible, "the window must never show")
                self.assertEqual([(b.caption, b.text_lf, b.button_labels, b.icon) for b in boxes],
                                 [(TITLE, message, ["OK"], True)])
                self.assertEqual(self.log.write_bytes(app.run), control_bytes(pairs))
                self.assert_stored(dict(others, **{name: ("sz", data)}))

    def follow_run(self, app, timeout=harness.DEFAULT_WAIT):
        """Watches a run to its end (about every 50 ms), answering each box
        with OK once seen. Returns (exit code, whether a main window of the
        program was ever visible, the boxes seen in order)."""
        boxes, answered, ever_visible = [], set(), False
        deadline = time.monotonic() + timeout
        while app.running:
            pid = app.pid
            snap = self.probe.run("snapshot", "--pid", pid) if pid is not None else None
            if snap is not None:
                ever_visible = ever_visible or any(w["visible"] for w in snap["windows"])
                for raw in snap["boxes"]:
                    if raw["hwnd"] not in answered:
                        box = harness.Box.of(raw, self.probe)
                        boxes.append(box)
                        answered.add(box.hwnd)
                        box.press("OK")
            if time.monotonic() >= deadline:
                raise AssertionError("selvix.exe still running after %ss; boxes %r" % (timeout, boxes))
            time.sleep(0.05)
        return app.wait_exit(), ever_visible, boxes

    def test_lit_inputs_and_disconnected_captions_show_on_screen(self):
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 13)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 2)
        app = self.start()
        app.wait_window()
        self.wait_bytes(app, control_bytes([(13, 1), (13, 2)]))
        state, shot, path = self.wait_shot(app, "a-disconnected-b-on-2.png", lambda state, shot:
                                           self.assert_pixels(state, shot, lit={"B": 2},
                                                              disconnected="A"))
        self.assertEqual((shot.width, shot.height), (state.rect.width, state.rect.height))
        if os.environ.get("SELVIX_UPDATE_SCREENSHOT") == "1":
            update_docs_screenshot(path, DOCS_SCREENSHOT)

        # Reconnect A (on input 3), disconnect B: the colours follow.
        app.command(CMD_ROZ_A)
        app.command(CMD_ROZ_B)
        self.wait_bytes(app, control_bytes([(13, 1), (13, 2), (3, 2), (3, 12)]))
        self.wait_panel(app, expected_panel([3], [], "B"))
        self.wait_shot(app, "a-on-3-b-disconnected.png", lambda state, shot:
                       self.assert_pixels(state, shot, lit={"A": 3}, disconnected="B"))
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def assert_pixels(self, state, shot, lit, disconnected, dpi=120):
        """Every button picture fills its place as the layout has it at `dpi`
        (its design size grown with the place, centred); the full red band
        in the lit pictures only, a red caption only on the disconnected
        channel, no transparent blue left anywhere."""
        boxes = channel_boxes(state)
        background = shot.most_common(state.client)
        size = scaled(BUTTON_SIZE, dpi)
        for channel in ("A", "B"):
            strip = caption_strip(boxes[channel])
            if channel in disconnected:
                self.assertGreater(shot.count(strip, PURE_RED), 20,
                                   "channel %s's caption is pure red" % channel)
            else:
                self.assertEqual(shot.count_reddish(strip), 0,
                                 "channel %s's caption has no red" % channel)
            for number in INPUT_PLACES:
                area = picture_area(state, channel, number)
                what = "channel %s input %d" % (channel, number)
                drawn = shot.ink(area, background)
                self.assertIsNotNone(drawn, "%s is drawn" % what)
                self.assertEqual((drawn.width, drawn.height), (size, size),
                                 "%s: the picture's size at %d dpi" % (what, dpi))
                margin = area.width - size, area.height - size
                self.assertIn(drawn.left - area.left, (margin[0] // 2, (margin[0] + 1) // 2))
                self.assertIn(drawn.top - area.top, (margin[1] // 2, (margin[1] + 1) // 2))
                reds = shot.count(area, PURE_RED)
                if lit.get(channel) == number:
                    # The whole ring, at the picture's size: not a smaller
                    # picture, nor a lit one cut off.
                    expected = band_area(size)
                    self.assertTrue(0.95 * expected < reds < 1.1 * expected,
                                    "%s shows its red band: %d red pixels, about %d expected"
                                    % (what, reds, expected))
                else:
                    self.assertEqual(reds, 0, "%s is unlit" % what)
        self.assertEqual(shot.count(state.rect, PURE_BLUE), 0,
                         "the pictures' transparent blue shows nowhere")

    def use_log_pixels(self):
        """The prefix's LogPixels as it was, back after the test."""
        before = self.reg_get("HKCU", DESKTOP_KEY, "LogPixels")

        def restore():
            if before is None:
                self.reg_delete_value("HKCU", DESKTOP_KEY, "LogPixels")
            else:
                self.reg_set("HKCU", DESKTOP_KEY, "LogPixels", *before)
        self.addCleanup(restore)

    def test_layout_at_96_to_192_dpi_keeps_every_place_and_clips_nothing(self):
        self.use_log_pixels()
        frames = {}
        for dpi in (96, 120, 144, 192):
            with self.subTest(dpi=dpi):
                self.new_case("%d dpi" % dpi)
                self.set_log_pixels(dpi)
                self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 12)
                self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 4)
                app = self.start()
                state = app.wait_window()
                self.wait_bytes(app, control_bytes([(12, 1), (12, 4)]))
                frames[dpi] = state.rect.height - state.client.height
                self.assertEqual((state.rect.left, state.rect.top), (328, 193))
                self.assert_layout(state, dpi)
                _state, _shot, path = self.wait_shot(
                    app, "window-%d.png" % dpi, lambda state, shot: (
                        self.assert_pixels(state, shot, lit={"B": 4}, disconnected="A", dpi=dpi),
                        self.assert_texts_unclipped(state, shot)))
                if dpi in DOCS_SCREENSHOTS_AT and os.environ.get("SELVIX_UPDATE_SCREENSHOT") == "1":
                    update_docs_screenshot(path, DOCS_SCREENSHOTS_AT[dpi])
                app.close()
                self.assertEqual(app.wait_exit(), 0)
        # The prefix took the setting: title bar and menu grew with it.
        if len(frames) == 4:
            for lower, higher in ((96, 120), (120, 144), (144, 192)):
                self.assertGreater(frames[higher], frames[lower],
                                   "LogPixels %d was not taken up" % higher)

    def test_a_new_screen_resolution_lays_the_window_out_again_where_windows_suggests(self):
        # As when the window is moved to a screen of another scale: Windows
        # sends WM_DPICHANGED with the new resolution and a rectangle.
        self.use_log_pixels()
        self.set_log_pixels(96)
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 2)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 13)
        app = self.start()
        state = app.wait_window()
        self.assert_layout(state, 96)
        frame = (state.rect.width - state.client.width, state.rect.height - state.client.height)

        def suggested(left, top, dpi):
            width, height = (scaled(length, dpi) for length in CLIENT_SIZE)
            return Rect(left, top, left + width + frame[0], top + height + frame[1])

        for dpi, place in ((192, suggested(100, 40, 192)), (144, suggested(150, 60, 144)),
                           (96, suggested(300, 150, 96))):
            with self.step("%d dpi at %r" % (dpi, place)):
                self.assertEqual(app.dpi_changed(dpi, place)["result"], 0)
                state = app.wait_until(lambda s, place=place: s.rect == place,
                                       what="the window at %r" % (place,))
                self.assert_layout(state, dpi)
                self.wait_shot(app, "window-changed-to-%d.png" % dpi, lambda state, shot, dpi=dpi: (
                    self.assert_pixels(state, shot, lit={"A": 2}, disconnected="B", dpi=dpi),
                    self.assert_texts_unclipped(state, shot, disconnected="B")))
        # Closing stores where the window stands now.
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual((self.stored()["Pozycja_lewo"], self.stored()["Pozycja_gora"]),
                         (("dword", 300), ("dword", 150)))

    def assert_texts_unclipped(self, state, shot, disconnected="A"):
        """The window lies on the screen; the red caption of the
        disconnected channel ends inside its box, above its pictures; the
        credit text ends inside its label."""
        self.assertTrue(inside(state.rect, Rect(0, 0, 1024, 768)), "the window is on the screen")
        background = shot.most_common(state.client)
        box = channel_boxes(state)[disconnected]
        red = [(x, y) for x, y, c in shot.pixels(caption_strip(box)) if c == PURE_RED]
        self.assertTrue(red, "red caption of the disconnected channel")
        self.assertLess(max(x for x, _y in red), box.rect.right - 4, "caption ends inside its box")
        pictures_top = min(picture_area(state, disconnected, n).top for n in INPUT_PLACES)
        self.assertLess(max(y for _x, y in red), pictures_top, "caption ends above the pictures")
        label = credit_label(state).rect
        ink = shot.ink(label, background)
        self.assertIsNotNone(ink, "the credit text is drawn")
        self.assertLess(ink.right, label.right, "the credit text ends before the label's right edge")
        self.assertLessEqual(ink.bottom, label.bottom)


if __name__ == "__main__":
    unittest.main()
