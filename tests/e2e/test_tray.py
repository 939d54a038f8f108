"""The icon in the notification area: Ustawienia → "Ikona w zasobniku"
turns it on and off and stores the choice; the icon's messages (as the
shell sends them with the version-4 conventions) show the window, and its
menu's commands switch as the window would and close the program as its
close does."""

from expect import CMD_TRAY, SETTINGS_KEY, control_bytes
from harness import DEFAULT_WAIT, E2ETestCase

TRAY_MESSAGE = 0x8000 + 1        # WM_APP + 1, the icon's callback
NIN_SELECT = 0x0400              # WM_USER: a left click on the icon
NIN_KEYSELECT = NIN_SELECT | 1   # Enter on it
ICON_ID = 1
WM_COMMAND = 0x0111
# The menu's commands: A's inputs from 401, B's from 411, the toggles, the window's.
TRAY_A3, TRAY_B4, TRAY_ROZ_B, TRAY_EXIT = 403, 414, 422, 432


class TrayTest(E2ETestCase):

    def tray_event(self, app, event):
        return app.send_top(TRAY_MESSAGE, 0, event | ICON_ID << 16, "SelvixDesktop")

    def tray_command(self, app, command):
        return app.send_top(WM_COMMAND, command, 0, "SelvixDesktop")

    def test_the_menu_item_turns_the_icon_on_and_off_and_stores_it(self):
        app = self.start()
        app.wait_window()
        self.assertFalse(app.menu().checks[CMD_TRAY])
        self.assertNotIn("Zasobnik", self.stored())
        app.command(CMD_TRAY)
        self.assertEqual(self.wait_for(lambda: self.stored().get("Zasobnik"),
                                       lambda v: v is not None), ("dword", 1))
        self.assertTrue(app.menu().checks[CMD_TRAY])
        app.close()
        self.assertEqual(app.wait_exit(), 0)

        # The next start shows it again, marked; turned off, it stays off.
        app = self.start()
        app.wait_window()
        self.assertTrue(app.menu().checks[CMD_TRAY])
        app.command(CMD_TRAY)
        self.assertEqual(self.wait_for(lambda: self.stored()["Zasobnik"],
                                       lambda v: v == ("dword", 0)), ("dword", 0))
        self.assertFalse(app.menu().checks[CMD_TRAY])
        self.assertEqual(app.boxes(), [])

    def test_started_minimised_with_the_icon_on_the_window_waits_at_the_icon(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Zasobnik", "dword", 1)
        app = self.start(minimised=True)
        # Shown minimised, then hidden: a state the window has in no other way.
        app.wait_until(lambda s: s.minimized and not s.visible, timeout=DEFAULT_WAIT,
                       what="minimised to the icon")
        self.tray_event(app, NIN_SELECT)
        app.wait_until(lambda s: s.visible and not s.minimized, what="shown")

    def test_the_icon_shows_the_window_and_its_menu_switches_and_ends_the_program(self):
        self.reg_set("HKCU", SETTINGS_KEY, "Zasobnik", "dword", 1)
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 1)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 2)
        app = self.start()
        app.wait_window()

        for event in (NIN_SELECT, NIN_KEYSELECT):
            with self.step("event %#x" % event):
                # Minimised with the icon on, the window hides to the icon.
                app.sys_command("minimize")
                app.wait_until(lambda s: not s.visible, what="hidden to the icon")
                self.assertIn("SelvixDesktop", self.tray_event(app, event))
                app.wait_until(lambda s: s.visible and not s.minimized, what="shown")

        steps = [
            # command, new pairs, lit A, lit B
            (TRAY_A3, [(3, 2)], [3], [2]),
            (TRAY_ROZ_B, [(3, 12)], [3], []),
            (TRAY_B4, [(3, 4)], [3], [4]),
        ]
        for command, pairs, lit_a, lit_b in steps:
            with self.step("command %d" % command):
                before = len(self.log.write_bytes(app.run))
                self.tray_command(app, command)
                app.wait_log(lambda log: len(log.write_bytes(app.run)) >= before + len(pairs))
                self.assertEqual(self.log.write_bytes(app.run)[before:], control_bytes(pairs))
                app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == (lit_a, lit_b),
                               what="A %s, B %s lit" % (lit_a, lit_b))

        # "Zakończ" closes as the window's close does: the channels are stored.
        self.tray_command(app, TRAY_EXIT)
        self.assertEqual(app.wait_exit(), 0)
        stored = self.stored()
        self.assertEqual((stored["StanA"], stored["StanB"]), (("dword", 3), ("dword", 4)))
        self.assertEqual(app.boxes(), [])
