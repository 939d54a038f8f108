"""Presets: stored routings of both channels, recalled by number or by name
from the command line, alone or through a running copy, from the window's
menu, the icon's menu and hotkeys, as one change with one blanking; `status`
names the preset that matches. Saved and removed through the presets'
dialog, in which a slot fixed by policy is greyed and refused. A preset
comes from the user's values, else from the machine's default; a malformed
value is an empty slot."""

import time

from expect import SETTINGS_KEY, control_bytes
from harness import E2ETestCase
from router_client import RouterClient, free_port
from test_command_line import COMMAND_RUN_TIMEOUT, USAGE

ROUTING = "VIDEO OUTPUT ROUTING:"
# The "Presety" menu's commands: preset n is 500 + n.
CMD_SAVE, CMD_REMOVE = 511, 512
A_INPUT_4 = 1009  # channel A's input 4
WM_COMMAND = 0x0111
# The presets' dialog: the slots' radio buttons (450 + row), the name's line.
SLOT_ROW = 450
NAME_LINE = 443
POLICIES = r"Software\Policies\TAVERON\selvix"
STATE_UNAVAILABLE = 0x1
FIXED = "Preset 2 jest ustalony przez administratora i nie może zostać zmieniony !!!"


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

    def start_with_client(self, loaded, **values):
        """Starts the program with the user's `values` and the remote control
        on, waits until the switch has got the `loaded` bytes, and connects a
        router client past its prelude: (the program, the client)."""
        port = free_port()
        self.set_values("HKCU", Zdalne=1, ZdalnyPort=port, **values)
        app = self.start()
        app.wait_window()
        self.wait_bytes(app, loaded)
        client = RouterClient(port)
        self.addCleanup(client.close)
        client.dump()
        return app, client

    def routed(self, client):
        """The outputs' lines of the next routing update the client hears,
        sorted: one update for a preset's both channels."""
        return sorted(client.blocks_until(ROUTING)[-1][1])

    def dialog(self, app, title):
        """The presets' dialog once open: (its box, {row: its radio button as
        the probe reads it}, its name's line or None, the focused control)."""
        box = app.wait_box()
        self.assertEqual(box.caption, title)
        raw = next(b for b in self.probe.run("boxes", "--pid", app.pid)["boxes"]
                   if b["hwnd"] == box.hwnd)
        rows = {b["id"] - SLOT_ROW: b for b in raw["buttons"]
                if SLOT_ROW <= b["id"] < SLOT_ROW + 8}
        edits = [e for e in raw["edits"] if e["id"] == NAME_LINE]
        return box, rows, edits[0] if edits else None, raw["focus"]

    def slots_shown(self, rows):
        """The rows as (text, enabled, checked)."""
        return [(r["text"], r["enabled"], r["checked"]) for _row, r in sorted(rows.items())]

    def wait_dialog(self, app, title, check, what):
        """Reads the dialog until check(rows, name line, focus) holds."""
        deadline = time.monotonic() + 5
        while True:
            box, rows, name, focus = self.dialog(app, title)
            if check(rows, name, focus):
                return box, rows, name, focus
            if time.monotonic() >= deadline:
                raise AssertionError("%s: %s, %s, focus %s" % (what, self.slots_shown(rows),
                                                               name, focus))
            time.sleep(0.1)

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
        # The load: A blanked on its way to 2, then B disconnected on 3.
        app, client = self.start_with_client(control_bytes([(12, 1), (2, 1), (2, 13)]),
                                             StanA=2, StanB=13, Wygaszenie=1)

        # Saving proposes the first free slot and the empty name; both taken.
        app.command(CMD_SAVE)
        box, rows, name, _focus = self.dialog(app, "Zapisz jako preset")
        self.assertEqual(self.slots_shown(rows)[:2], [("&1 (pusty)", True, True),
                                                      ("&2 (pusty)", True, False)])
        self.assertEqual(name["text"], "")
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
        self.assertEqual(self.routed(client), ["0 3"])
        self.assertFalse(app.menu().items[501]["checked"])
        app.command(501)
        writes = self.wait_bytes(app, control_bytes([(12, 1), (2, 1), (2, 13), (14, 13), (4, 13),
                                                    (12, 13), (2, 13)]))
        self.assert_paused(writes, 5, "a preset recalled from the menu")
        # What changed: B stays disconnected on 3.
        self.assertEqual(self.routed(client), ["0 1"])
        state = app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([2], []),
                               what="A 2 lit, B none")
        self.assertTrue(state.visible)
        self.assertTrue(app.menu().items[501]["checked"])
        self.assertEqual(app.boxes(), [])
        app.close()
        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(self.stored_codes(), (2, 13))

    def test_the_dialog_greys_a_policys_slot_refuses_it_and_works_by_keyboard(self):
        self.addCleanup(self.probe.reg_delete_key, "HKLM", POLICIES)
        self.reg_set("HKLM", POLICIES, "Preset2", "sz", "A=4 B=4")
        self.reg_set("HKLM", POLICIES, "NazwaPresetu2", "sz", "Szkoła")
        self.set_values("HKCU", StanA=3, StanB=12, Preset1="A=1 B=1", NazwaPresetu1="Wykład")
        app = self.start()
        app.wait_window()

        app.command(CMD_SAVE)
        box, rows, name, focus = self.dialog(app, "Zapisz jako preset")
        self.assertEqual(self.slots_shown(rows), [
            ("&1 Wykład", True, False), ("&2 Szkoła", False, False), ("&3 (pusty)", True, True)]
            + [("&%d (pusty)" % n, True, False) for n in range(4, 9)])
        self.assertEqual((name["text"], focus, box.text), ("", SLOT_ROW + 2, ""))
        # A screen reader reads each slot by its text, the policy's
        # unavailable, and the name's line by its label. (Wine's MSAA gives
        # the system's controls no role or checked state of their own;
        # Windows reads them as radio buttons and an editable text.)
        read = {c["id"]: c for c in self.probe.run("acc", box.hwnd)["controls"]
                if c["visible"]}
        self.assertEqual([(read[SLOT_ROW + row]["name"],
                           bool(read[SLOT_ROW + row]["state"] & STATE_UNAVAILABLE))
                          for row in range(3)],
                         [("1 Wykład", False), ("2 Szkoła", True), ("3 (pusty)", False)])
        self.assertEqual(read[NAME_LINE]["name"],
                         "Nazwa presetu (obecny stan obu kanałów; najwyżej 64 znaki):")
        # Up passes over the policy's slot to slot 1, whose name the line takes.
        self.probe.run("box-keys", box.hwnd, "up")
        self.wait_dialog(app, "Zapisz jako preset",
                         lambda rows, name, focus: rows[0]["checked"] and focus == SLOT_ROW
                         and name["text"] == "Wykład", "up to slot 1")
        # The policy's access key chooses nothing; slot 4's chooses slot 4.
        self.probe.run("box-keys", box.hwnd, "2")
        self.probe.run("box-keys", box.hwnd, "4")
        _box, rows, name, _focus = self.wait_dialog(
            app, "Zapisz jako preset",
            lambda rows, name, focus: rows[3]["checked"] and focus == SLOT_ROW + 3, "slot 4")
        self.assertFalse(rows[1]["checked"])
        self.assertEqual(name["text"], "")
        # Tab to the name's line, the name typed, Enter.
        self.probe.run("box-keys", box.hwnd, "tab")
        self.wait_dialog(app, "Zapisz jako preset",
                         lambda rows, name, focus: focus == NAME_LINE, "the name's line")
        self.probe.run("type", box.hwnd, "Prezentacja")
        self.probe.run("box-keys", box.hwnd, "enter")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset4"),
                                       lambda value: value is not None)[1], "A=3 B=off:2")
        self.assertEqual(self.reg_get("HKCU", SETTINGS_KEY, "NazwaPresetu4")[1], "Prezentacja")
        self.assertEqual(app.menu().items[504]["text"], "&4 Prezentacja")

        # The policy's slot checked from outside all the same: refused, the
        # dialog stays open and says why.
        app.command(CMD_SAVE)
        box, rows, _name, _focus = self.dialog(app, "Zapisz jako preset")
        self.probe.run("press", box.hwnd, "#%d" % (SLOT_ROW + 1))
        self.probe.run("press", box.hwnd, "OK")
        box = self.wait_for(lambda: self.dialog(app, "Zapisz jako preset")[0],
                            lambda box: box.text != "")
        self.assertEqual(box.text, FIXED)
        self.assertNotIn("Preset2", self.stored())
        # Esc closes it, storing nothing.
        self.probe.run("box-keys", box.hwnd, "escape")
        self.wait_for(app.boxes, lambda boxes: boxes == [])
        self.assertNotIn("Preset2", self.stored())

        # Removing lists the defined presets alone, the policy's greyed, the
        # matching one chosen.
        app.command(CMD_REMOVE)
        box, rows, name, focus = self.dialog(app, "Usuń preset")
        self.assertEqual(self.slots_shown(rows)[:3], [
            ("&1 Wykład", True, False), ("&2 Szkoła", False, False),
            ("&4 Prezentacja", True, True)])
        self.assertEqual([r["text"] for r in rows.values() if r["text"]],
                         ["&1 Wykład", "&2 Szkoła", "&4 Prezentacja"])
        self.assertEqual((name, focus), (None, SLOT_ROW + 2))
        self.probe.run("box-keys", box.hwnd, "up")
        self.wait_dialog(app, "Usuń preset",
                         lambda rows, name, focus: rows[0]["checked"], "up to preset 1")
        self.probe.run("box-keys", box.hwnd, "enter")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset1")[1],
                                       lambda value: value == ""), "")
        items = app.menu().items
        self.assertNotIn(501, items)
        self.assertEqual((items[502]["text"], items[504]["checked"]), ("&2 Szkoła", True))

    def test_while_the_dialog_is_open_hotkeys_clients_and_commands_are_answered(self):
        ctrl_alt_5 = 0x0635
        loaded = control_bytes([(1, 1), (1, 2)])
        app, client = self.start_with_client(
            loaded, StanA=1, StanB=2, Skrot_Preset3=ctrl_alt_5, Preset3="A=4 B=off:1",
            NazwaPresetu3="Przerwa")

        app.command(CMD_SAVE)
        box, rows, _name, _focus = self.dialog(app, "Zapisz jako preset")
        self.assertTrue(rows[0]["checked"])
        self.assertIn("SelvixDesktop", app.hotkey(15, ctrl_alt_5))  # preset 3: id 15
        self.wait_bytes(app, loaded + control_bytes([(4, 11)]))
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([4], []), what="A 4 lit, B none")
        self.assertIn(["0 3", "1 4"], [sorted(lines) for header, lines in
                                       client.blocks_until(ROUTING) if header == ROUTING])
        client.send("VIDEO OUTPUT ROUTING:\n1 2\n\n")
        self.assertEqual(client.block(), ("ACK", []))
        self.wait_bytes(app, loaded + control_bytes([(4, 11), (4, 3)]))
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([4], [3]), what="A 4, B 3 lit")
        code, out, err = self.run_command("status")
        self.assertEqual((code, out, err), (0, "A=4 B=3 switch=connected\n", ""))
        # OK stores the state as it is now.
        self.assertEqual(app.boxes()[0].hwnd, box.hwnd)
        box.press("OK")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset1"),
                                       lambda value: value is not None)[1], "A=4 B=3")

    def test_the_icons_menu_saves_and_removes_with_the_window_hidden(self):
        self.set_values("HKCU", Zasobnik=1, StanA=2, StanB=3)
        app = self.start()
        app.wait_window()
        app.sys_command("minimize")
        app.wait_until(lambda s: not s.visible, what="hidden to the icon")

        self.assertIn("SelvixDesktop", app.post_top(WM_COMMAND, CMD_SAVE, 0, "SelvixDesktop"))
        box, rows, _name, _focus = self.dialog(app, "Zapisz jako preset")
        self.assertTrue(rows[0]["checked"])
        self.assertTrue(box.rect.width > 0 and box.rect.height > 0 and box.rect.left >= 0
                        and box.rect.top >= 0, "the dialog on the screen: %s" % (box.rect,))
        # Asked again while it is open: no second dialog.
        app.post_top(WM_COMMAND, CMD_SAVE, 0, "SelvixDesktop")
        # The name's access key, then the name.
        self.probe.run("box-keys", box.hwnd, "alt+n")
        self.wait_dialog(app, "Zapisz jako preset",
                         lambda rows, name, focus: focus == NAME_LINE, "the name's line")
        self.probe.run("type", box.hwnd, "Z ikony")
        self.assertEqual(len(app.boxes()), 1)
        box.press("OK")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset1"),
                                       lambda value: value is not None)[1], "A=2 B=3")
        self.assertEqual(self.reg_get("HKCU", SETTINGS_KEY, "NazwaPresetu1")[1], "Z ikony")
        self.assertEqual(app.boxes(), [])
        self.assertFalse(app.window().visible)
        # The window's menu follows.
        self.wait_for(lambda: app.menu().items.get(501, {}).get("text"),
                      lambda text: text == "&1 Z ikony")

        app.post_top(WM_COMMAND, CMD_REMOVE, 0, "SelvixDesktop")
        box, rows, name, _focus = self.dialog(app, "Usuń preset")
        self.assertEqual(self.slots_shown(rows)[0], ("&1 Z ikony", True, True))
        box.press("OK")
        self.assertEqual(self.wait_for(lambda: self.reg_get("HKCU", SETTINGS_KEY, "Preset1")[1],
                                       lambda value: value == ""), "")
        self.assertFalse(app.window().visible)
        self.wait_for(lambda: app.menu().items, lambda items: 501 not in items)

    def test_the_icons_menu_recalls_a_preset_as_one_change(self):
        loaded = control_bytes([(11, 1), (1, 1), (1, 12), (1, 2)])
        app, client = self.start_with_client(loaded, Zasobnik=1, StanA=1, StanB=2, Wygaszenie=1,
                                             Preset3="A=4 B=off:1", NazwaPresetu3="Przerwa")
        self.assertIn("SelvixDesktop", app.send_top(WM_COMMAND, 503, 0, "SelvixDesktop"))
        writes = self.wait_bytes(app, loaded + control_bytes([(14, 11), (4, 11)]))
        self.assert_paused(writes, len(loaded), "a preset recalled from the icon's menu")
        self.assertEqual(self.routed(client), ["0 3", "1 4"])
        app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == ([4], []), what="A 4 lit, B none")
        self.assertTrue(app.menu().items[503]["checked"])
        self.assertEqual(app.boxes(), [])

    def test_a_hotkey_recalls_its_preset_as_one_change(self):
        ctrl_alt_5 = 0x0635  # the hotkey control's value: Control+Alt (flags 2|4), key '5'
        loaded = control_bytes([(11, 1), (1, 1), (1, 12), (1, 2)])
        app, client = self.start_with_client(loaded, StanA=1, StanB=2, Wygaszenie=1,
                                             Skrot_Preset4=ctrl_alt_5, Preset4="A=off:3 B=3",
                                             NazwaPresetu4="Prezentacja")
        self.assertIn("SelvixDesktop", app.hotkey(16, ctrl_alt_5))  # preset 4: id 16
        # B, which ends connected, blanked with A once; A stays disconnected.
        writes = self.wait_bytes(app, loaded + control_bytes([(13, 13), (13, 3)]))
        self.assert_paused(writes, len(loaded), "a preset recalled by a hotkey")
        self.assertEqual(self.routed(client), ["0 4", "1 2"])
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
