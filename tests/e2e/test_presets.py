"""Presets: stored routings of both channels, recalled by number or by name
from the command line, alone or through a running copy, as one change with
one blanking; `status` names the preset that matches. A preset comes from
the user's values, else from the machine's default; a malformed value is an
empty slot."""

from expect import SETTINGS_KEY, control_bytes
from harness import E2ETestCase
from router_client import RouterClient, free_port
from test_command_line import COMMAND_RUN_TIMEOUT, USAGE

ROUTING = "VIDEO OUTPUT ROUTING:"
# The "Presety" menu's commands: preset n is 500 + n.
CMD_SAVE, CMD_REMOVE = 511, 512
A_INPUT_4 = 1009  # channel A's input 4
WM_COMMAND = 0x0111


class PresetsTest(E2ETestCase):

    def set_values(self, root, **values):
        for name, data in values.items():
            self.reg_set(root, SETTINGS_KEY, name, "sz" if isinstance(data, str) else "dword", data)

    def stored_codes(self):
        stored = self.stored() or {}
        return tuple(stored.get(name, (None, None))[1] for name in ("StanA", "StanB"))

    def run_command(self, *args):
        """Runs selvix.exe with `args` to its end: (exit code, stdout,
        stderr), asserting that it showed no window and no box."""
        app = self.start(args, streams_apart=True)
        seen = app.observe_until_exit(COMMAND_RUN_TIMEOUT)
        self.assertFalse(seen.window_ever_visible, "a window from %s" % (args,))
        self.assertEqual(seen.boxes, [], "boxes from %s" % (args,))
        out, err = app.output()
        return seen.exit_code, out, err

    def test_a_running_copy_recalls_a_preset_by_name_as_one_blanked_change(self):
        port = free_port()
        self.set_values("HKCU", StanA=3, StanB=4, Wygaszenie=1, Zdalne=1, ZdalnyPort=port,
                        Preset1="A=2 B=off:3", NazwaPresetu1="Wykład")
        window = self.start()
        window.wait_window()
        client = RouterClient(port)
        self.addCleanup(client.close)
        client.dump()
        before = len(self.log.write_bytes(window.run))

        code, out, err = self.run_command("preset=WYKŁAD")
        self.assertEqual((code, out, err), (0, "", ""))
        window.wait_log(lambda log: len(log.write_bytes(window.run)) >= before + 2, timeout=10)
        writes = self.log.writes(window.run)
        # Both channels blanked at once, one pause, then both as the preset has them.
        self.assertEqual([b for _ms, b in writes[before:]], control_bytes([(12, 13), (2, 13)]))
        self.assert_paused(writes, before, "a preset's recall")
        window.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([2], []), what="A 2 lit, B none")
        self.assertIn(["0 1", "1 4"], [sorted(lines) for header, lines in
                                       client.blocks_until(ROUTING) if header == ROUTING])
        self.assertEqual(self.wait_for(self.stored_codes, lambda codes: codes == (2, 13)), (2, 13))

        code, out, err = self.run_command("status")
        self.assertEqual((code, out, err), (0, "A=2 B=off:3 switch=connected preset=1\n", ""))
        # Recalling the preset that matches makes the change all the same.
        code, out, err = self.run_command("preset=1")
        self.assertEqual((code, out, err), (0, "", ""))
        window.wait_log(lambda log: len(log.write_bytes(window.run)) >= before + 4, timeout=10)
        self.assertEqual(self.log.write_bytes(window.run)[before + 2:],
                         control_bytes([(12, 13), (2, 13)]))
        window.close()
        self.assertEqual(window.wait_exit(), 0)

    def test_a_preset_saved_from_the_window_is_recalled_from_its_menu_with_one_blanking(self):
        self.set_values("HKCU", StanA=2, StanB=13, Wygaszenie=1)
        app = self.start()
        app.wait_window()
        # The load: A blanked on its way to 2, then B disconnected on 3.
        self.wait_bytes(app, control_bytes([(12, 1), (2, 1), (2, 13)]))

        # Saving proposes the first free slot and the empty name; both taken.
        app.command(CMD_SAVE)
        for prompt in ("Numer presetu (1..8):",
                       "Nazwa presetu 1 (obecny stan obu kanałów; najwyżej 64 znaki):"):
            box = app.wait_box()
            self.assertEqual((box.caption, box.text), ("Zapisz jako preset", prompt))
            box.press("OK")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset1"),
                                       lambda value: value is not None)[1], "A=2 B=off:3")
        self.assertEqual(self.reg_get("HKCU", SETTINGS_KEY, "NazwaPresetu1")[1], "")
        items = app.menu().items
        self.assertEqual((items[501]["text"], items[501]["checked"]), ("&1", True))

        # Another input, then the preset again: both channels in one change,
        # blanked once.
        app.click(A_INPUT_4)
        app.wait_until(lambda s: s.lit("A") == [4], what="A 4 lit")
        self.wait_bytes(app, control_bytes([(12, 1), (2, 1), (2, 13), (14, 13), (4, 13)]))
        self.assertFalse(app.menu().items[501]["checked"])
        app.command(501)
        writes = self.wait_bytes(app, control_bytes([(12, 1), (2, 1), (2, 13), (14, 13), (4, 13),
                                                    (12, 13), (2, 13)]))
        self.assert_paused(writes, 5, "a preset recalled from the menu")
        state = app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([2], []),
                               what="A 2 lit, B none")
        self.assertTrue(state.visible)
        self.assertTrue(app.menu().items[501]["checked"])
        self.assertEqual(app.boxes(), [])
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.stored_codes(), (2, 13))

    def test_the_icons_menu_recalls_a_preset_as_one_change(self):
        self.set_values("HKCU", Zasobnik=1, StanA=1, StanB=2, Wygaszenie=1,
                        Preset3="A=4 B=off:1", NazwaPresetu3="Przerwa")
        app = self.start()
        app.wait_window()
        loaded = control_bytes([(11, 1), (1, 1), (1, 12), (1, 2)])
        self.wait_bytes(app, loaded)
        self.assertIn("SelvixDesktop", app.send_top(WM_COMMAND, 503, 0, "SelvixDesktop"))
        writes = self.wait_bytes(app, loaded + control_bytes([(14, 11), (4, 11)]))
        self.assert_paused(writes, len(loaded), "a preset recalled from the icon's menu")
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([4], []), what="A 4 lit, B none")
        self.assertTrue(app.menu().items[503]["checked"])
        self.assertEqual(app.boxes(), [])

    def test_a_hotkey_recalls_its_preset_as_one_change(self):
        ctrl_alt_5 = 0x0635  # the hotkey control's value: Control+Alt (flags 2|4), key '5'
        self.set_values("HKCU", StanA=1, StanB=2, Skrot_Preset4=ctrl_alt_5,
                        Preset4="A=off:3 B=3", NazwaPresetu4="Prezentacja")
        app = self.start()
        app.wait_window()
        loaded = control_bytes([(1, 1), (1, 2)])
        self.wait_bytes(app, loaded)
        self.assertIn("SelvixDesktop", app.hotkey(16, ctrl_alt_5))  # preset 4: id 16
        self.wait_bytes(app, loaded + control_bytes([(13, 3)]))
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([], [3]), what="A none, B 3 lit")
        self.assertTrue(app.menu().items[504]["checked"])

    def test_alone_a_machine_default_preset_counts_for_a_user_without_one(self):
        self.addCleanup(self.probe.reg_delete_key, "HKLM", SETTINGS_KEY)
        self.set_values("HKLM", Preset2="A=1 B=off:2", NazwaPresetu2="Przerwa")
        self.set_values("HKCU", StanA=3, StanB=4)
        code, out, err = self.run_command("preset=przerwa")
        self.assertEqual((code, out, err), (0, "", ""))
        # As an auto start: the stored state loaded, then the preset in one write.
        self.assertEqual(self.log.write_bytes(), control_bytes([(3, 1), (3, 4), (1, 12)]))
        self.assertEqual(self.stored_codes(), (1, 12))
        self.assertNotIn("Preset2", self.stored(), "a machine default is not copied to the user")
        code, out, err = self.run_command("status")
        self.assertEqual((code, out, err), (0, "A=1 B=off:2 switch=connected preset=2\n", ""))

    def test_a_malformed_preset_is_an_empty_slot(self):
        self.set_values("HKCU", StanA=3, StanB=4, Preset1="A=9 B=1", NazwaPresetu1="Zły",
                        Preset2="A=3 B=4 ")
        for argument in ("preset=1", "preset=Zły", "preset=2", "preset=5"):
            with self.step(argument):
                code, out, err = self.run_command(argument)
                self.assertEqual((code, out, err), (1, "", USAGE))
        self.assertEqual(self.log.driver_calls(), [])
        self.assertEqual(self.stored_codes(), (3, 4))
        code, out, err = self.run_command("status")
        self.assertEqual((code, out, err), (0, "A=3 B=4 switch=connected\n", ""))
