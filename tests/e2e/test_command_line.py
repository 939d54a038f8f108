"""Switching from the command line: `selvix.exe A=2`, `B=off`, `B=on`,
`status`. With no copy running the run does it itself, as an auto start
does, and stores the codes (`status` only reads them, and sends nothing);
with a copy running it hands the command to that copy, whose window follows,
carrying the key that copy publishes for its user; a message without it is
not run. A command, or a window, started while a command works alone waits
for it and then starts as the first copy. Neither shows a window or a box;
the result is in the exit code, standard output and standard error.

Wine has no integrity levels: that a process below medium may not read the
key is the section's label, asked for in the unit tests (CommandKey); here
the key itself, the section's access list and its squatting."""

import os
import struct

from expect import SETTINGS_KEY, control_bytes
from harness import E2ETestCase, created_ms

NOT_CONNECTED = ("Przełącznik nie jest podłączony; stan zapisano i zostanie wysłany "
                 "po podłączeniu.\n")
NO_ANSWER = "Uruchomiony program nie odpowiedział.\n"
USAGE = ("Użycie: selvix.exe A=1..4|A=off|A=on [B=1..4|B=off|B=on]  lub  selvix.exe preset=1..8|preset=nazwa"
         "  lub  selvix.exe status\n")
# A command run waits at most 5 s for the running copy; under emulation the
# whole run takes a good while longer.
COMMAND_RUN_TIMEOUT = 60
# The running copy's key section (src/domain/names.h) and what it holds
# (src/win32/command_key_section.cpp): the process, the command window, the
# key of 32 bytes.
KEY_SECTION = r"Local\selvix.exe command key"
KEY_BLOCK = struct.Struct("<II32s")
COMMAND_WINDOW_CLASS = "SelvixCommand"
COMMAND_MARK = 0x53565831


class CommandLineTest(E2ETestCase):

    def store(self, a, b, blanking=0, together=0):
        for name, value in (("StanA", a), ("StanB", b), ("Wygaszenie", blanking),
                            ("Razem", together)):
            self.reg_set("HKCU", SETTINGS_KEY, name, "dword", value)

    def stored_codes(self):
        stored = self.stored() or {}
        return tuple(stored.get(name, (None, None))[1] for name in ("StanA", "StanB"))

    def key_section(self):
        """The probe's view of the key section: {"exists", "bytes" (hex),
        "writable", "access" (SDDL), "user" (the probe's SID)}."""
        return self.probe.run("section", KEY_SECTION, KEY_BLOCK.size)

    def published(self, app):
        """(process, window, key) that `app` published, once it has."""
        section = self.wait_for(self.key_section, lambda s: s["exists"] and s["bytes"].strip("0"))
        self.assertTrue(section["exists"], "no key section")
        process, window, key = KEY_BLOCK.unpack(bytes.fromhex(section["bytes"]))
        self.assertEqual(process, app.pid)
        return process, window, key

    def copy_data(self, message):
        """Sends WM_COPYDATA marked as a command, from the probe, to the
        command window; its answer."""
        answer = self.probe.run("copy-data", COMMAND_WINDOW_CLASS, COMMAND_MARK,
                                message.hex() or "-")
        self.assertTrue(answer["found"], "no command window")
        return answer["answer"]

    def run_command(self, *args, device="selvix"):
        """Runs selvix.exe with `args` to its end: (exit code, stdout,
        stderr, App), asserting that it showed no window and no box."""
        app = self.start(args, device=device, streams_apart=True)
        seen = app.observe_until_exit(COMMAND_RUN_TIMEOUT)
        self.assertFalse(seen.window_ever_visible, "a window from %s" % (args,))
        self.assertEqual(seen.boxes, [], "boxes from %s" % (args,))
        out, err = app.output()
        return seen.exit_code, out, err, app

    # No copy running ------------------------------------------------------------

    def test_each_form_without_a_running_copy_is_done_as_an_auto_start_does(self):
        cases = [
            # name, stored (A, B, blanking, together), args, bytes (A, B), stored after, stdout
            ("input", (3, 4, 0, 0), ["A=2"], [(3, 1), (3, 4), (2, 4)], (2, 4), ""),
            ("both channels in one change, either case", (3, 4, 0, 0), ["b=1", "a=2"],
             [(3, 1), (3, 4), (2, 1)], (2, 1), ""),
            ("both channels with one blanking", (3, 4, 1, 0), ["A=2", "B=off"],
             [(13, 1), (3, 1), (3, 14), (3, 4), (12, 14), (2, 14)], (2, 14), ""),
            ("disconnect keeps the input", (3, 4, 0, 0), ["B=off"],
             [(3, 1), (3, 4), (3, 14)], (3, 14), ""),
            ("reconnect on its input", (3, 14, 0, 0), ["B=ON"],
             [(3, 1), (3, 14), (3, 4)], (3, 4), ""),
            ("with blanking", (3, 4, 1, 0), ["A=2"],
             [(13, 1), (3, 1), (3, 14), (3, 4), (12, 4), (2, 4)], (2, 4), ""),
            ("together", (3, 4, 0, 1), ["A=1"],
             [(3, 3), (4, 4), (1, 1)], (1, 1), ""),
        ]
        for name, stored, args, pairs, after, stdout in cases:
            with self.subTest(name):
                self.new_case(name)
                self.store(*stored)
                code, out, err, _app = self.run_command(*args)
                self.assertEqual((code, out, err), (0, stdout, ""))
                # The case's log holds this run alone.
                self.assertEqual(self.log.write_bytes(), control_bytes(pairs))
                self.assertEqual(self.stored_codes(), after)

    def test_status_without_a_running_copy_reads_the_stored_state_and_sends_nothing(self):
        cases = [
            # name, stored (A, B, blanking, together), device, exit code, stdout
            ("blanking on", (13, 2, 1, 0), "selvix", 0, "A=off:3 B=2 switch=connected\n"),
            ("together on", (4, 1, 0, 1), "selvix", 0, "A=4 B=1 switch=connected\n"),
            ("blanking on, the switch missing", (2, 14, 1, 0), None, 2,
             "A=2 B=off:4 switch=missing\n"),
        ]
        for name, stored, device, exit_code, stdout in cases:
            with self.subTest(name):
                self.new_case(name)
                self.store(*stored)
                before = self.stored()
                code, out, err, app = self.run_command("status", device=device)
                self.assertEqual((code, out, err),
                                 (exit_code, stdout, NOT_CONNECTED if exit_code else ""))
                # The switch is only opened, to learn whether it is there.
                self.assertEqual(self.log.write_bytes(app.run), [])
                self.assertEqual(self.log.calls(app.run),
                                 ["FT_OpenEx", "FT_Close"] if device else ["FT_OpenEx"])
                # Nothing is stored either, not even what a start would add.
                self.assertEqual(self.stored(), before)

    def test_a_start_while_a_command_works_alone_waits_for_it_then_starts_as_the_first_copy(self):
        # Blanking makes the first command last a few pauses, during which
        # the second start comes: it waits for the first to end, then does
        # its own work alone (a command) or starts (the window).
        cases = [
            # name, first args, its bytes, second args (None: the window), its
            # bytes, stored at the end
            ("a command, then another", ["A=2", "B=1"],
             [(13, 1), (3, 1), (3, 14), (3, 4), (12, 11), (2, 1)],
             ["B=3"], [(12, 1), (2, 1), (2, 11), (2, 1), (2, 13), (2, 3)], (2, 3)),
            ("the same, the other way round", ["B=1", "A=2"],
             [(13, 1), (3, 1), (3, 14), (3, 4), (12, 11), (2, 1)],
             ["A=3"], [(12, 1), (2, 1), (2, 11), (2, 1), (13, 1), (3, 1)], (3, 1)),
            ("a command, then the window", ["A=2", "B=1"],
             [(13, 1), (3, 1), (3, 14), (3, 4), (12, 11), (2, 1)],
             None, [(12, 1), (2, 1), (2, 11), (2, 1)], (2, 1)),
        ]
        for name, first_args, first_pairs, second_args, second_pairs, stored_after in cases:
            with self.subTest(name):
                self.new_case(name)
                self.store(3, 4, blanking=1)
                first = self.start(first_args, streams_apart=True)
                # It works alone once its first line is in the log.
                self.assertTrue(self.wait_for(lambda: first.run in self.log.runs(), bool),
                                "the first command never reached the switch")
                second = self.start(second_args or [], streams_apart=second_args is not None)

                seen = first.observe_until_exit(COMMAND_RUN_TIMEOUT)
                self.assertEqual((seen.exit_code, seen.window_ever_visible, seen.boxes),
                                 (0, False, []))
                self.assertEqual(first.output(), ("", ""))
                if second_args is None:
                    state = second.wait_window(timeout=COMMAND_RUN_TIMEOUT)
                    self.assertEqual((state.lit("A"), state.lit("B")),
                                     ([stored_after[0]], [stored_after[1]]))
                    self.assertEqual(self.all_boxes(), [])
                else:
                    seen = second.observe_until_exit(COMMAND_RUN_TIMEOUT)
                    self.assertEqual((seen.exit_code, seen.window_ever_visible, seen.boxes),
                                     (0, False, []))
                    self.assertEqual(second.output(), ("", ""))
                log = self.log
                self.assertEqual(log.write_bytes(first.run), control_bytes(first_pairs))
                wanted = control_bytes(second_pairs)
                self.wait_for(lambda: self.log.write_bytes(second.run),
                              lambda written: len(written) >= len(wanted))
                log = self.log
                self.assertEqual(log.write_bytes(second.run), wanted)
                # The second process was there before the first let go of the
                # switch, and touched the switch only after that.
                first_calls, second_calls = log.driver_calls(first.run), log.driver_calls(second.run)
                self.assertEqual(first_calls[-1].call, "FT_Close")
                self.assertLess(created_ms(second.run), first_calls[-1].ms)
                self.assertGreaterEqual(second_calls[0].ms, first_calls[-1].ms)
                self.assertEqual(self.stored_codes(), stored_after)

    def test_with_the_switch_missing_the_state_is_stored_and_the_exit_code_says_so(self):
        self.store(3, 4)
        code, out, err, _app = self.run_command("A=2", device=None)
        self.assertEqual((code, out, err), (2, "", NOT_CONNECTED))
        self.assertEqual(self.stored_codes(), (2, 4))
        self.assertEqual(self.log.write_bytes(), [])

        code, out, err, _app = self.run_command("status", device=None)
        self.assertEqual((code, out, err), (2, "A=2 B=4 switch=missing\n", NOT_CONNECTED))

    def test_a_bad_command_is_refused_with_the_usage_and_touches_nothing(self):
        for args in (["A=5"], ["C=1"], ["A="], ["A=2", "A=3"], ["A=2", "auto"]):
            with self.subTest(args):
                self.new_case("_".join(args))
                code, out, err, _app = self.run_command(*args)
                bad = args[-1] if args[0] == "A=2" else args[0]
                self.assertEqual((code, out, err), (1, "", "Nieznane polecenie: %s\n%s"
                                                    % (bad, USAGE)))
                self.assertIsNone(self.stored())
                self.assertEqual(self.log.driver_calls(), [])

    # A copy running ---------------------------------------------------------------

    def test_a_running_copy_carries_out_each_form_and_its_window_follows(self):
        self.store(3, 4)
        window = self.start()
        window.wait_window()
        steps = [
            # args, the running copy's new bytes, lit A, lit B, stdout, stored codes
            (["A=2"], [(2, 4)], [2], [4], "", (2, 4)),
            (["B=off"], [(2, 14)], [2], [], "", (2, 14)),
            (["b=on", "a=1"], [(1, 4)], [1], [4], "", (1, 4)),
            (["status"], [], [1], [4], "A=1 B=4 switch=connected\n", (1, 4)),
        ]
        for args, pairs, lit_a, lit_b, stdout, stored_after in steps:
            with self.step(" ".join(args)):
                before = len(self.log.write_bytes(window.run))
                code, out, err, _app = self.run_command(*args)
                self.assertEqual((code, out, err), (0, stdout, ""))
                self.assertEqual(self.log.write_bytes(window.run)[before:], control_bytes(pairs))
                # The command's own run never touched the switch.
                self.assertEqual({e.run for e in self.log.driver_calls()}, {window.run})
                state = window.wait_until(lambda s: (s.lit("A"), s.lit("B")) == (lit_a, lit_b),
                                          what="A %s, B %s lit" % (lit_a, lit_b))
                self.assertTrue(state.visible)
                self.assertEqual(window.boxes(), [])
                # As after a click, the running copy stores the codes at once.
                self.assertEqual(self.wait_for(self.stored_codes, lambda codes: codes == (
                    stored_after)), stored_after)
        window.close()
        self.assertEqual(window.wait_exit(), 0)
        self.assertEqual(self.stored_codes(), (1, 4))

    def test_a_running_copy_without_its_switch_answers_not_connected(self):
        window = self.start(device=None)
        window.wait_box().press("OK")
        window.wait_window()
        code, out, err, _app = self.run_command("A=3")
        self.assertEqual((code, out, err), (2, "", NOT_CONNECTED))
        window.wait_until(lambda s: s.lit("A") == [3], what="A 3 lit")
        code, out, err, _app = self.run_command("status")
        self.assertEqual((code, out, err), (2, "A=3 B=1 switch=missing\n", NOT_CONNECTED))
        self.assertEqual(window.boxes(), [])

    def test_a_running_copy_that_does_not_answer_ends_the_run_with_code_3(self):
        # A copy under another token holds the mutex and takes no commands.
        self.store(3, 4)
        with self.holding("selvix.exe", "denied-mutex"):
            code, out, err, _app = self.run_command("A=2")
        self.assertEqual((code, out, err), (3, "", NO_ANSWER))
        self.assertEqual(self.log.driver_calls(), [])
        self.assertEqual(self.stored_codes(), (3, 4))


    # Who may hand a command over -------------------------------------------------

    def test_a_message_without_the_running_copys_key_is_not_run(self):
        self.store(3, 4)
        window = self.start()
        window.wait_window()
        _process, _window, key = self.published(window)
        startup = self.log.write_bytes(window.run)
        wrong = bytes([key[0] ^ 1]) + key[1:]
        cases = [
            ("the command alone", b"A=2"),
            ("a key one bit off", wrong + b"A=2"),
            ("another key", os.urandom(32) + b"A=2"),
            ("half the key", key[:16] + b"A=2"),
            ("nothing", b""),
        ]
        for name, message in cases:
            with self.subTest(name):
                # The window answers at once, having run nothing.
                self.assertEqual(self.copy_data(message), 0)
                self.assertEqual(self.log.write_bytes(window.run), startup)
                self.assertEqual(self.stored_codes(), (3, 4))
                state = window.window()
                self.assertEqual((state.lit("A"), state.lit("B")), ([3], [4]))
        # The same message with the key is run: the refusals were the key's.
        answer = self.copy_data(key + b"A=2")
        self.assertEqual((answer >> 8 & 0x7F, answer >> 16 & 0xFF, answer >> 24 & 0xFF), (0, 2, 4))
        self.assertEqual(self.log.write_bytes(window.run), startup + control_bytes([(2, 4)]))
        window.wait_until(lambda s: s.lit("A") == [2], what="A 2 lit")
        self.assertEqual(self.wait_for(self.stored_codes, lambda codes: codes == (2, 4)), (2, 4))
        self.assertEqual(window.boxes(), [])

    def test_the_key_is_new_at_each_start_readable_by_the_user_alone_and_gone_at_the_end(self):
        keys = []
        for start in (1, 2):
            with self.step("start %d" % start):
                window = self.start()
                window.wait_window()
                _process, command_window, key = self.published(window)
                keys.append(key)
                self.assertNotEqual(command_window, 0)
                section = self.key_section()
                # Read by this user's programs, written by no one but the
                # copy, through the handle it made the section with.
                self.assertFalse(section["writable"])
                self.assertEqual(section["access"], "D:P(A;;GR;;;%s)" % section["user"])
                window.close()
                self.assertEqual(window.wait_exit(), 0)
                self.assertFalse(self.key_section()["exists"], "the key outlived its copy")
        self.assertNotEqual(keys[0], keys[1])
        self.assertNotIn(bytes(32), keys)

    def test_a_copy_that_finds_its_key_section_made_by_another_takes_no_command(self):
        # Another process made the name first: the copy does not trust the
        # section, and the command gets no answer.
        self.store(3, 4)
        with self.holding(KEY_SECTION, "section"):
            window = self.start()
            window.wait_window()
            startup = self.log.write_bytes(window.run)
            code, out, err, _app = self.run_command("A=2")
            self.assertEqual((code, out, err), (3, "", NO_ANSWER))
            # Nor does a message with the section's zeros for a key switch.
            self.assertEqual(self.copy_data(bytes(32) + b"A=2"), 0)
            self.assertEqual(self.log.write_bytes(window.run), startup)
            self.assertEqual(self.stored_codes(), (3, 4))
            self.assertTrue(window.running)
