"""The program on a desktop as Windows runs it, as far as Wine shows it: who
owns a message box before and after the window shows, the end of the user's
session with the window open, an installer closing the program, a stored
position off every screen, and an argument that ends in a control character.
"""

import unittest

import harness
from harness import PICTURES, SETTINGS_KEY, E2ETestCase, control_bytes
from wine_session import SCREEN

UNLIT = 0
NOT_CONNECTED_START = "Przełącznik video nie jest podłączony"
TOOL_MISSING = "Brak pliku MProg.exe !!!"


class DesktopTest(E2ETestCase):

    def settings(self):
        """{value name: signed data} of the settings key's REG_DWORD values."""
        return {name: data for name, (kind, data) in (self.stored() or {}).items()
                if kind == "dword"}

    def test_boxes_have_no_owner_before_the_window_shows_and_the_window_after(self):
        # Runs whose start-up shows a box before any window: each box stands
        # on its own (no owner), so it has its own taskbar button.
        cases = [
            ("normal start, no switch", [], None),
            ("auto start, no switch", ["auto"], None),
            ("uninstall mode", ["uninstal"], "selvix"),
        ]
        for name, args, device in cases:
            with self.subTest(name):
                self.new_case(name)
                app = self.start(args=args, device=device)
                box = app.wait_box()
                self.assertEqual(box.owner, 0, "%s: %r" % (name, box))
                self.assertIsNone(app.window())
                app.kill()

        # Once shown, the window owns the boxes of its commands.
        self.new_case("after the window shows")
        app = self.start()
        state = app.wait_window()
        app.command(harness.CMD_SERVICE_TOOL)
        box = app.wait_box()
        self.assertEqual(box.text, TOOL_MISSING)
        self.assertEqual(box.owner, state.hwnd)

    def test_the_end_of_the_session_saves_position_and_codes_without_a_box(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_gora", "dword", 57)
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_lewo", "dword", 91)
        app = self.start()
        app.wait_window()
        app.click(PICTURES["B"][3][UNLIT])
        app.wait_log(lambda log: len(log.write_bytes(app.pid)) >= 3)
        app.command(harness.CMD_DISCONNECT_A)
        app.wait_log(lambda log: len(log.write_bytes(app.pid)) >= 4)
        self.assertEqual(self.log.write_bytes(app.pid),
                         control_bytes([(1, 1), (1, 1), (1, 3), (11, 3)]))
        self.reg_set("HKCU", SETTINGS_KEY, "Wygaszenie", "dword", 7)

        self.assertTrue(app.end_session())
        expected = {"Pozycja_lewo": 91, "Pozycja_gora": 57, "StanA": 11, "StanB": 3}
        stored = self.wait_for(self.settings,
                               lambda s: all(s.get(k) == v for k, v in expected.items()))
        self.assertEqual(stored, dict(expected, Wygaszenie=7, Razem=0))
        # Nothing else of the close: no box, the window stays, the program runs.
        app.no_box_for(0.5)
        state = app.window()
        self.assertIsNotNone(state)
        self.assertTrue(state.visible)
        self.assertTrue(app.running)

    def test_closed_by_an_installer_it_saves_as_at_the_end_of_the_session_and_ends(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_gora", "dword", 57)
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_lewo", "dword", 91)
        app = self.start()
        app.wait_window()
        app.click(PICTURES["A"][2][UNLIT])
        app.wait_log(lambda log: len(log.write_bytes(app.pid)) >= 3)
        # Stored values that only a save puts right again.
        for name in ("Pozycja_gora", "Pozycja_lewo", "StanA", "StanB"):
            self.reg_set("HKCU", SETTINGS_KEY, name, "dword", 0)

        self.assertTrue(app.end_session(close_app=True))
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.settings(), {"Pozycja_lewo": 91, "Pozycja_gora": 57, "StanA": 2,
                                           "StanB": 1, "Wygaszenie": 0, "Razem": 0})

    def test_closed_from_the_taskbar_while_minimised_it_stores_its_normal_position(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_gora", "dword", 57)
        self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_lewo", "dword", 91)
        app = self.start()
        app.wait_window()
        app.sys_command("minimize")
        app.wait_until(lambda state: state is not None and state.minimized,
                       what="the window minimised")
        app.sys_command("close")
        self.assertEqual(app.wait_exit(), 0)
        stored = self.settings()
        self.assertEqual((stored["Pozycja_lewo"], stored["Pozycja_gora"]), (91, 57))

    def test_a_click_is_stored_at_once_and_survives_the_process_being_killed(self):
        app = self.start()
        app.wait_window()
        app.click(PICTURES["A"][2][UNLIT])
        self.wait_bytes(app, control_bytes([(1, 1), (1, 1), (2, 1)]))
        app.kill()
        self.assertEqual(self.settings()["StanA"], 2)

        auto = self.start(args=["auto"])
        seen = auto.observe_until_exit()
        self.assertEqual((seen.exit_code, seen.boxes), (0, []))
        # The auto start may end before the probe sees it: its pid is the
        # log's other one.
        others = self.log.pids() - {app.pid}
        self.assertEqual(len(others), 1, others)
        self.assertEqual(self.log.write_bytes(others.pop()), control_bytes([(2, 1), (2, 1)]))

    def test_a_position_off_every_screen_is_placed_on_screen_and_not_stored(self):
        width, height = SCREEN
        cases = [
            ("far right and below", 5000, 4000),
            ("far left and above", -3000, -2000),
            ("just past the right edge", width, 100),
        ]
        for name, left, top in cases:
            with self.subTest(name):
                self.new_case(name)
                self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_lewo", "dword", left)
                self.reg_set("HKCU", SETTINGS_KEY, "Pozycja_gora", "dword", top)
                app = self.start()
                rect = app.wait_window().rect
                self.assertTrue(0 <= rect.left and rect.right <= width and
                                0 <= rect.top and rect.bottom <= height,
                                "%s: window at %r" % (name, rect))
                # Moved as little as it takes: along an axis where it was
                # already on the screen, it stays.
                if 0 <= top and top + rect.height <= height:
                    self.assertEqual(rect.top, top)
                stored = self.settings()
                self.assertEqual((stored["Pozycja_lewo"], stored["Pozycja_gora"]), (left, top))
                app.kill()

    def test_auto_followed_by_a_carriage_return_selects_auto_mode(self):
        # Wine passes these unquoted, as a shortcut or a script might; the
        # C run time would take "auto\r" for another word and start normally.
        for argument in ("auto\r", "auto\r\n"):
            with self.subTest(repr(argument)):
                self.new_case(repr(argument))
                self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 2)
                self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 13)
                app = self.start(args=[argument])
                seen = app.observe_until_exit()
                self.assertEqual(seen.exit_code, 0)
                self.assertFalse(seen.window_ever_visible)
                self.assertEqual(seen.boxes, [])
                self.assertEqual(self.log.write_bytes(app.pid), control_bytes([(2, 1), (2, 13)]))


if __name__ == "__main__":
    unittest.main()
