"""Global hotkeys: each set one switches as a click does, whatever the
window's state (Windows tells the program's own hidden window, which
registered it); the dialog of Ustawienia → "Skróty klawiszowe…" shows and
stores them."""

from expect import CMD_HOTKEYS, SETTINGS_KEY, control_bytes
from harness import E2ETestCase

# Hotkey ids: the actions' order, from 1.
A2, ROZ_A, NAST_B = 2, 9, 12
CTRL_ALT_2 = 0x0632   # the hotkey control's value: Control+Alt (flags 2|4), key '2'
SHIFT_F1 = 0x0170
CTRL_ALT_R = 0x0652
NAMES = ["Skrot_A1", "Skrot_A2", "Skrot_A3", "Skrot_A4", "Skrot_B1", "Skrot_B2", "Skrot_B3",
         "Skrot_B4", "Skrot_RozA", "Skrot_RozB", "Skrot_NastA", "Skrot_NastB"] + [
             "Skrot_Preset%d" % n for n in range(1, 9)]


def system_modifiers(value):
    """The system's modifiers (Alt 1, Control 2, Shift 4) of a hotkey
    control's value."""
    flags = value >> 8
    return (1 if flags & 4 else 0) | (2 if flags & 2 else 0) | (4 if flags & 1 else 0)


class HotkeysTest(E2ETestCase):

    def free(self, value):
        """Whether no process holds the combination of a control's value."""
        return self.probe.run("try-hotkey", system_modifiers(value), value & 0xFF)["free"]

    def set_hotkeys(self):
        for name, value in (("Skrot_A2", CTRL_ALT_2), ("Skrot_RozA", CTRL_ALT_R),
                            ("Skrot_NastB", SHIFT_F1)):
            self.reg_set("HKCU", SETTINGS_KEY, name, "dword", value)

    def test_each_hotkey_switches_as_a_click_and_the_window_follows(self):
        self.set_hotkeys()
        app = self.start()
        app.wait_window()
        steps = [
            # id, value, new pairs, lit A, lit B
            (A2, CTRL_ALT_2, [(2, 1)], [2], [1]),
            (NAST_B, SHIFT_F1, [(2, 2)], [2], [2]),
            (ROZ_A, CTRL_ALT_R, [(12, 2)], [], [2]),
            (ROZ_A, CTRL_ALT_R, [(2, 2)], [2], [2]),
        ]
        for hotkey_id, value, pairs, lit_a, lit_b in steps:
            with self.step("hotkey %d" % hotkey_id):
                before = len(self.log.write_bytes(app.run))
                self.assertIn("SelvixDesktop", app.hotkey(hotkey_id, value))
                app.wait_log(lambda log: len(log.write_bytes(app.run)) >= before + len(pairs))
                self.assertEqual(self.log.write_bytes(app.run)[before:], control_bytes(pairs))
                app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == (lit_a, lit_b),
                               what="A %s, B %s lit" % (lit_a, lit_b))
        self.assertEqual(app.boxes(), [])

    def test_the_dialog_stores_every_hotkey_as_its_control_holds_it(self):
        self.set_hotkeys()
        app = self.start()
        app.wait_window()
        app.command(CMD_HOTKEYS)
        dialog = app.wait_box()
        self.assertEqual((dialog.caption, dialog.buttons), ("Skróty klawiszowe", ["OK", "Anuluj"]))
        dialog.press("OK")
        stored = self.wait_for(self.stored, lambda s: s is not None and all(n in s for n in NAMES))
        expected = {name: 0 for name in NAMES}
        expected.update(Skrot_A2=CTRL_ALT_2, Skrot_RozA=CTRL_ALT_R, Skrot_NastB=SHIFT_F1)
        self.assertEqual({name: stored[name] for name in NAMES},
                         {name: ("dword", value) for name, value in expected.items()})
        self.wait_for(app.boxes, lambda boxes: boxes == [])
        self.assertEqual(app.boxes(), [])
        # Registered again, they still work.
        before = len(self.log.write_bytes(app.run))
        app.hotkey(A2, CTRL_ALT_2)
        app.wait_log(lambda log: len(log.write_bytes(app.run)) > before)
        self.assertEqual(self.log.write_bytes(app.run)[before:], control_bytes([(2, 1)]))

    def test_the_window_holds_its_hotkeys_and_one_another_program_holds_is_left_to_it(self):
        self.set_hotkeys()
        self.probe.run("hold-hotkey", system_modifiers(SHIFT_F1), SHIFT_F1 & 0xFF)
        self.addCleanup(self.probe.run, "release-hotkeys")
        self.assertTrue(self.free(CTRL_ALT_2))
        app = self.start()
        app.wait_window()
        # Held by the program now; the other program keeps its own.
        self.wait_for(lambda: self.free(CTRL_ALT_2), lambda free: not free)
        self.assertFalse(self.free(CTRL_ALT_2))
        self.assertFalse(self.free(CTRL_ALT_R))
        self.probe.run("release-hotkeys")
        self.assertTrue(self.free(SHIFT_F1), "the program took a combination it had been refused")
        app.close()
        app.wait_exit()
        self.assertTrue(self.free(CTRL_ALT_2))
