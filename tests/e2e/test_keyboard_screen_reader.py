"""The program without a mouse and through a screen reader, end to end: a
keyboard-only run (Tab, Shift+Tab, the arrows, Space, Enter, the menu by F10
and Alt, closing by Alt+F4) checked by the control bytes, the registry and
the focus a screen reader reads; what MSAA reads of every input and box
(names, roles, states, the focused one) and announces when a selection
changes; the focus rectangle, drawn once the keyboard is used and never for
a mouse user.
"""

import unittest

import harness
from harness import PICTURES, SETTINGS_KEY, E2ETestCase, control_bytes

# MSAA roles and states (oleacc.h).
ROLE_CLIENT = 0x0A
ROLE_RADIO_BUTTON = 0x2D
STATE_FOCUSED = 0x4
STATE_CHECKED = 0x10
STATE_INVISIBLE = 0x8000
STATE_FOCUSABLE = 0x100000

BITMAP_SIZE = 50


def control(channel, number):
    """The control id of an input: that of its top-layer (unlit) picture."""
    return PICTURES[channel][number][0]


INPUT_NAMES = {control(channel, number): "Kanał %s, wejście %d" % (channel, number)
               for channel in "AB" for number in range(1, 5)}


class KeyboardScreenReaderTest(E2ETestCase):

    # --- helpers -----------------------------------------------------------

    def wait_focus(self, app, expected, timeout=5.0):
        """Waits until MSAA reads the focus on the control `expected`."""
        focus = self.wait_for(app.accessible_focus,
                              lambda f: f is not None and f["id"] == expected, timeout)
        self.assertIsNotNone(focus, "no focus read")
        self.assertEqual((focus["id"], focus["name"]), (expected, INPUT_NAMES.get(expected)))
        self.assertTrue(focus["state"] & STATE_FOCUSED, focus)

    def checked(self, read):
        """{control id: reads checked} of the eight inputs."""
        return {c["id"]: bool(c["state"] & STATE_CHECKED)
                for c in read["controls"] if c["id"] in INPUT_NAMES}

    def expected_checked(self, *inputs):
        return {cid: cid in inputs for cid in INPUT_NAMES}

    # --- tests ---------------------------------------------------------------

    def test_a_screen_readers_default_action_selects_an_input_as_a_click_does(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Wygaszenie", "dword", 1)
        app = self.start()
        app.wait_window()
        self.wait_bytes(app, control_bytes([(11, 1), (1, 1), (1, 11), (1, 1)]))

        done = app.default_action(control("A", 3))
        self.assertEqual((done["action"], done["result"]), ("Zaznacz", 0))
        # As a click: blanked for half a second, then connected on input 3.
        self.wait_bytes(app, control_bytes([(11, 1), (1, 1), (1, 11), (1, 1), (13, 1), (3, 1)]))
        self.assertEqual(self.checked(app.accessibility()),
                         self.expected_checked(control("A", 3), control("B", 1)))
        # Channel B's lit input does nothing, as a click on it does nothing.
        done = app.default_action(control("B", 1))
        self.assertEqual(done["result"], 0)
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(len(self.log.write_bytes(app.run)), 6, "B's lit input sent nothing")

    def test_a_keyboard_only_run_selects_inputs_toggles_options_and_closes(self):
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 2)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 13)
        app = self.start()
        app.wait_window()
        sent = control_bytes([(2, 1), (2, 13)])
        self.wait_bytes(app, sent)
        # The first tab stop is the left box, channel B, disconnected: its input 1.
        self.wait_focus(app, control("B", 1))

        steps = [
            # name, keys, focus afterwards, pairs sent, blanked, lit A, lit B
            ("Tab lands on A's lit input", ["tab"], ("A", 2), [], False, [2], []),
            ("Left moves to the input left of it", ["left"], ("A", 4), [], False, [2], []),
            ("Down moves to the input below it", ["down"], ("A", 3), [], False, [2], []),
            ("Space selects A's input 3", ["space"], ("A", 3), [(3, 13)], False, [3], []),
            ("Right and Enter select A's input 1", ["right", "enter"], ("A", 1), [(1, 13)],
             False, [1], []),
            ("Space on A's lit input sends it again", ["space"], ("A", 1), [(1, 13)],
             False, [1], []),
            ("a held Space selects once", ["space*4"], ("A", 1), [(1, 13)], False, [1], []),
            ("Shift+Tab lands on B's input 1, none lit", ["shift+tab"], ("B", 1), [],
             False, [1], []),
            ("Space on disconnected B sends nothing", ["up", "space"], ("B", 2), [],
             False, [1], []),
            ("F10: Ustawienia, Rozłącz kanał B reconnects B", ["f10", "right", "down", "down",
                                                               "enter"],
             ("B", 2), [(1, 3)], False, [1], [3]),
            ("Tab and Shift+Tab land on the lit inputs", ["tab", "shift+tab"], ("B", 3), [],
             False, [1], [3]),
            ("Space on B's lit input does nothing", ["space"], ("B", 3), [], False, [1], [3]),
            ("Down and Enter select B's input 2", ["down", "enter"], ("B", 2), [(1, 2)],
             False, [1], [2]),
            ("Alt: Ustawienia, Przełączaj z wygaszeniem", ["alt", "right", "down", "down",
                                                           "down", "enter"],
             ("B", 2), [], False, [1], [2]),
            ("Tab and Space select A's input 1 again, blanked", ["tab", "space"], ("A", 1),
             [(11, 2), (1, 2)], True, [1], [2]),
        ]
        # Each step builds on the one before: the first failing step ends the test.
        for name, keys, focus, pairs, blanked, lit_a, lit_b in steps:
            with self.step(name):
                before = len(sent)
                app.keys(*keys)
                self.wait_focus(app, control(*focus))
                if not pairs:
                    self.assert_stays(lambda: len(self.log.write_bytes(app.run)) == before,
                                      "nothing sent", seconds=0.4)
                sent = sent + control_bytes(pairs)
                writes = self.wait_bytes(app, sent)
                if blanked:
                    self.assert_paused(writes, before, name)
                state = app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == (lit_a, lit_b),
                                       what="A %s, B %s lit" % (lit_a, lit_b))
                # In this run B is disconnected exactly while none of its inputs is lit.
                self.assertEqual([text for text, _rect in state.groups],
                                 ["Kanał B" if lit_b else "Kanał B - Rozłączony !", "Kanał A"])
        self.assertEqual(self.reg_get("HKCU", SETTINGS_KEY, "Wygaszenie"), ("dword", 1))
        self.assertEqual(app.boxes(), [])

        # Alt+F4 closes the window as its close button does: the codes are saved.
        app.keys("alt+f4")
        self.assertEqual(app.wait_exit(), 0)
        stored = self.stored()
        self.assertEqual({name: stored[name] for name in ("StanA", "StanB", "Wygaszenie", "Razem")},
                         {"StanA": ("dword", 1), "StanB": ("dword", 2),
                          "Wygaszenie": ("dword", 1), "Razem": ("dword", 0)})

    def test_a_screen_reader_reads_names_roles_states_and_the_focus(self):
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 12)
        app = self.start()
        app.wait_window()
        self.wait_bytes(app, control_bytes([(3, 1), (3, 12)]))
        self.wait_focus(app, control("B", 1))
        read = app.accessibility()
        self.assertEqual(read["focus"]["id"], control("B", 1))

        inputs = {c["id"]: c for c in read["controls"] if c["id"] in INPUT_NAMES}
        self.assertEqual({cid: (c["name"], c["role"]) for cid, c in inputs.items()},
                         {cid: (name, ROLE_RADIO_BUTTON) for cid, name in INPUT_NAMES.items()})
        for c in inputs.values():
            self.assertTrue(c["state"] & STATE_FOCUSABLE, c)
            self.assertFalse(c["state"] & STATE_INVISIBLE, c)
        self.assertEqual([cid for cid, c in inputs.items() if c["state"] & STATE_FOCUSED],
                         [control("B", 1)])
        # A's input 3 is checked; B is disconnected, so none of its inputs is,
        # though it keeps input 2 selected.
        self.assertEqual(self.checked(read), self.expected_checked(control("A", 3)))
        # The boxes read their captions.
        boxes = sorted(c["name"] for c in read["controls"] if c["class"] == "Button")
        self.assertEqual(boxes, ["Kanał A", "Kanał B - Rozłączony !"])
        # Walking the window's children meets every input once, by name, and
        # no object without a name.
        children = read["children"]
        self.assertTrue(all(child["name"] for child in children), children)
        self.assertEqual(sorted(child["name"] for child in children
                                if child["role"] == ROLE_RADIO_BUTTON),
                         sorted(INPUT_NAMES.values()))
        self.assertEqual(sorted(child["name"] for child in children
                                if child["role"] == ROLE_CLIENT and child["id"] == 0
                                and child["name"].startswith("Kanał")),
                         ["Kanał A", "Kanał B - Rozłączony !"])

        # A selection is announced: the input that loses its check and the
        # one that gains it change state; the clicked one takes the focus.
        self.assertEqual(app.announcements(), [])  # starts listening
        app.click(control("A", 1))
        self.wait_bytes(app, control_bytes([(3, 1), (3, 12), (1, 12)]))
        events = self.wait_for(app.announcements, lambda e: len(
            {x["id"] for x in e if x["event"] == "state"}) >= 2)
        self.assertEqual(sorted({x["id"] for x in events if x["event"] == "state"}),
                         sorted([control("A", 1), control("A", 3)]))
        self.assertIn(control("A", 1), [x["id"] for x in events if x["event"] == "focus"])
        self.wait_focus(app, control("A", 1))
        self.assertEqual(self.checked(app.accessibility()), self.expected_checked(control("A", 1)))

        # Reconnecting B checks its selected input, and says so.
        app.command(harness.CMD_DISCONNECT_B)
        self.wait_bytes(app, control_bytes([(3, 1), (3, 12), (1, 12), (1, 2)]))
        events = self.wait_for(app.announcements,
                               lambda e: any(x["event"] == "state" for x in e))
        self.assertEqual([x["id"] for x in events if x["event"] == "state"], [control("B", 2)])
        read = app.accessibility()
        self.assertEqual(self.checked(read),
                         self.expected_checked(control("A", 1), control("B", 2)))
        self.assertEqual(sorted(c["name"] for c in read["controls"] if c["class"] == "Button"),
                         ["Kanał A", "Kanał B"])

    def test_the_focus_rectangle_shows_once_the_keyboard_is_used(self):
        app = self.start()
        state = app.wait_window()
        self.wait_bytes(app, control_bytes([(1, 1), (1, 1)]))

        def inks(state, shot):
            """{control id: (ink rect relative to its control, its control's size)}."""
            background = shot.most_common(state.client)
            found = {}
            for c in state.controls:
                if c.id in INPUT_NAMES:
                    ink = shot.ink(c.rect, background)
                    found[c.id] = (ink.left - c.rect.left, ink.top - c.rect.top,
                                   ink.width, ink.height)
            return found

        def bitmaps_only(state, shot):
            for cid, (left, top, width, height) in inks(state, shot).items():
                self.assertEqual((width, height), (BITMAP_SIZE, BITMAP_SIZE), INPUT_NAMES[cid])

        # A mouse user: focus on an input, clicked or not, and no rectangle.
        self.wait_focus(app, control("B", 1))
        self.wait_shot(app, "start.png", bitmaps_only)
        app.click(control("A", 3))
        self.wait_focus(app, control("A", 3))
        self.wait_shot(app, "clicked.png", bitmaps_only)

        # The keyboard: the focused input gets its rectangle inside its
        # control, around the bitmap; the others stay as they were.
        app.keys("right")
        self.wait_focus(app, control("A", 1))

        def focus_on_a1(state, shot):
            for cid, (left, top, width, height) in inks(state, shot).items():
                if cid != control("A", 1):
                    self.assertEqual((width, height), (BITMAP_SIZE, BITMAP_SIZE),
                                     INPUT_NAMES[cid])
                    continue
                self.assertGreater(width, BITMAP_SIZE + 2, "focus rectangle around the bitmap")
                self.assertGreater(height, BITMAP_SIZE + 2, "focus rectangle around the bitmap")
                self.assertIn(left, (1, 2), "the rectangle lies inside the control")
                self.assertIn(top, (1, 2), "the rectangle lies inside the control")
        self.wait_shot(app, "keyboard.png", focus_on_a1)
        app.close()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
