"""Start-up and the USB link, end to end: the real program against the
switch simulator, seen and driven from outside."""

import shutil
import unittest

import harness
from expect import NOT_CONNECTED
from harness import TITLE, E2ETestCase, windows_path

ALREADY_RUNNING = "Program jest już uruchomiony !!!"
HARDWARE_ERROR = "Błąd w komunikacji ze sprzętem..."
UNKNOWN_CODE_A = "Nieznany kod stanu kanału A !!!\n         Zalączam wejscie `1`"

OPEN_SELVIX = ("FT_OpenEx", {"description": "selvix", "flags": "2"}, 0)
RESET = ("FT_ResetDevice", {}, 0)
DIVISOR = ("FT_SetDivisor", {"divisor": "2048"}, 0)
BITBANG = ("FT_SetBitMode", {"mask": "FF", "mode": "1"}, 0)


def write(byte):
    return ("FT_Write", {"bytes": "%02X" % byte, "count": "1"}, 0)


def calls_of(log, run):
    """The driver calls of one run (an App's `run`; None: all) as (name,
    args, status)."""
    return [(e.call, e.args, e.status) for e in log.driver_calls(run)]


def failed(call):
    """The same call, failing (any non-zero status); compare with judged()."""
    return (call[0], call[1], "failed")


def judged(calls):
    """calls_of() with every non-zero status written as "failed"."""
    return [(c, a, s if s == 0 else "failed") for c, a, s in calls]


class StartupLinkTest(E2ETestCase):

    def assert_first_state_shown(self, state):
        self.assertTrue(state.visible)
        self.assertEqual(state.caption, TITLE)
        self.assertEqual([caption for caption, _rect in state.groups], ["Kanał B", "Kanał A"])
        self.assertEqual((state.lit("A"), state.lit("B")), ([1], [1]))

    def ok_then_window_with_the_link_down(self, app, box):
        """Answers the start-up's message; the window then shows the first
        state, and a selection changes the screen only."""
        box.press("OK")
        state = app.wait_window()
        self.assert_first_state_shown(state)
        self.assertEqual(app.boxes(), [])
        app.click(harness.PICTURES["A"][3][0])
        app.wait_until(lambda s: s.lit("A") == [3], what="input 3 of A lit")
        app.no_box_for(0.5)

    def test_without_a_usable_driver_the_not_connected_message_comes_before_the_window(self):
        cases = [
            # name, start options, driver calls expected (None: no simulator loaded at all)
            ("no device attached", dict(device=None),
             [("FT_OpenEx", {"description": "selvix", "flags": "2"}, "failed"),
              ("FT_OpenEx", {"description": "USB <-> Serial", "flags": "2"}, "failed")]),
            ("no ftd2xx.dll beside the program", dict(dll=None), None),
            # A DLL of that name that lacks the driver's functions.
            ("an ftd2xx.dll without the driver's functions",
             dict(dll=self.session.config.hook_dll), None),
        ]
        for name, options, expected_calls in cases:
            with self.subTest(name):
                self.new_case(name)
                app = self.start(**options)
                box = app.wait_box()
                self.assert_plain_message(box, NOT_CONNECTED)
                # Nothing else on screen: no system dialog about a missing
                # DLL, and no window yet while the message waits.
                self.assertEqual([b.text for b in self.all_boxes()], [box.text])
                self.assertIsNone(app.window())

                self.ok_then_window_with_the_link_down(app, box)

                log = self.log
                if expected_calls is None:
                    self.assertFalse(log.exists, "the simulator must not have been loaded")
                else:
                    self.assertEqual(judged(calls_of(log, app.run)), expected_calls)
                    self.assertEqual(log.runs(), {app.run})

                app.close()
                self.assertEqual(app.wait_exit(), 0)

    def test_the_driver_is_taken_only_from_the_programs_folder_or_the_system_folder(self):
        # Each case starts the program in a working folder of its own, with
        # a folder of its own first on PATH; the switch simulator stands for
        # the driver wherever it is put, and its log tells whether it was
        # loaded.
        system = self.probe.folders()["system"]
        cases = [
            # name, where the simulator is put, whether the program loads it
            ("the working folder", "cwd", False),
            ("a folder on PATH", "path", False),
            ("the program's folder", "beside", True),
            ("the system folder", "system", True),
        ]
        for name, where, loaded in cases:
            with self.subTest(name):
                self.new_case(name)
                shutil.copy(self.session.config.selvix_exe, self.app_dir / "selvix.exe")
                folders = {"cwd": self.test_dir / "cwd", "path": self.test_dir / "on path",
                           "beside": self.app_dir}
                for folder in folders.values():
                    folder.mkdir(exist_ok=True)
                simulator = self.session.config.simulator_dll
                if where == "system":
                    self.place_file(system + r"\ftd2xx.dll", simulator.read_bytes())
                else:
                    shutil.copy(simulator, folders[where] / "ftd2xx.dll")
                app = self.launch('"%s"' % windows_path(self.app_dir / "selvix.exe"),
                                  cwd=windows_path(folders["cwd"]),
                                  env={"PATH": "%s;%s" % (windows_path(folders["path"]), system)})
                if loaded:
                    app.wait_window()
                    self.assertEqual(app.boxes(), [])
                    self.assertEqual(self.log.write_bytes(app.run), [0xFF, 0xFF])
                else:
                    self.assert_plain_message(app.wait_box(), NOT_CONNECTED)
                    self.assertFalse(self.log.exists, "the simulator must not have been loaded")
                self.remove_placed_files()

    def test_first_start_configures_the_link_and_sends_both_channels(self):
        app = self.start()
        state = app.wait_window()
        self.assert_first_state_shown(state)
        self.assertEqual(app.boxes(), [])
        log = self.log
        self.assertEqual(calls_of(log, app.run),
                         [OPEN_SELVIX, RESET, DIVISOR, BITBANG, write(0xFF), write(0xFF)])
        self.assertEqual(log.runs(), {app.run})
        # The window shows before it is painted: a blank one makes a tiny file.
        shot = self.test_dir / "window.png"
        size = self.wait_for(lambda: shot.stat().st_size if app.screenshot(shot) else 0,
                             lambda size: size > 1000)
        self.assertGreater(size, 1000)

        app.close()
        self.assertEqual(app.wait_exit(), 0)
        # Ending the run neither writes nor closes the link.
        self.assertEqual(calls_of(self.log, app.run), calls_of(log, app.run))

    def test_second_start_reports_the_running_copy_and_leaves_it_alone(self):
        cases = [
            # second copy's arguments, how the first copy ends afterwards
            ([], "closed"),
            (["uninstal"], "terminated"),
        ]
        run_value = ("sz", r"C:\selvix\selvix.exe")
        for args, first_end in cases:
            with self.subTest(args=args):
                self.new_case("args %s" % args)
                first = self.start()
                before = first.wait_window()
                log_before = self.log.entries
                # With the settings gone any registry write of the second
                # copy would show; the autostart value is what uninstalling
                # would remove.
                self.reg_delete_key("HKCU", harness.SETTINGS_KEY)
                self.reg_set("HKLM", harness.RUN_KEY, "selvix", *run_value)

                second = self.start(args=args)
                self.assertNotEqual(second.pid, first.pid)
                box = second.wait_box()
                self.assertEqual(box.caption, TITLE)
                self.assertEqual(box.text_lf, ALREADY_RUNNING)
                self.assertEqual(box.button_labels, ["OK"])
                self.assertTrue(box.icon, "the already-running box carries the information icon")
                own_window = second.window()
                self.assertTrue(own_window is None or not own_window.visible)

                box.press("OK")
                self.assertEqual(second.wait_exit(), 0)

                log = self.log
                self.assertEqual(log.of(second.run), [])
                self.assertEqual(log.entries, log_before)
                self.assertIsNone(self.reg_list("HKCU", harness.SETTINGS_KEY))
                self.assertEqual(self.reg_get("HKLM", harness.RUN_KEY, "selvix"), run_value)
                self.assertTrue(first.running)
                self.assertEqual(first.window(), before)
                self.assertEqual(first.boxes(), [])

                # However the first copy ends, the next start runs normally.
                if first_end == "closed":
                    first.close()
                    self.assertEqual(first.wait_exit(), 0)
                else:
                    self.end_programs()
                    first.wait_exit()
                third = self.start()
                self.assert_first_state_shown(third.wait_window())
                self.assertEqual(third.boxes(), [])

    def test_an_instance_mutex_that_may_not_be_opened_means_a_running_copy(self):
        # A copy under another token (elevated, or another account's "Run
        # as") holds a mutex this copy may not open; an object of another
        # type under the name is no copy of the program.
        cases = [
            # what holds the name, whether the program takes it for a running copy
            ("denied-mutex", True),
            ("event", False),
        ]
        for kind, running in cases:
            with self.subTest(kind), self.holding("selvix.exe", kind):
                self.new_case(kind)
                app = self.start()
                if running:
                    box = app.wait_box()
                    self.assertEqual((box.caption, box.text_lf, box.button_labels, box.owner),
                                     (TITLE, ALREADY_RUNNING, ["OK"], 0))
                    self.assertTrue(box.icon)
                    self.assertIsNone(app.window())
                    box.press("OK")
                    self.assertEqual(app.wait_exit(), 0)
                    self.assertFalse(self.log.exists, "the switch must not have been opened")
                    self.assertIsNone(self.stored())
                else:
                    app.wait_window()
                    self.assertEqual(app.boxes(), [])
                    self.assertEqual(self.log.write_bytes(app.run), [0xFF, 0xFF])

    def test_only_the_exact_word_auto_selects_auto_mode(self):
        for args in (["Auto"], ["AUTO"], ["auto", "auto"], ["autostart"], ["Uninstal"],
                     ["uninstall"], ["selvix"]):
            with self.subTest(args=args):
                self.new_case(" ".join(args))
                app = self.start(args=args)
                self.assert_first_state_shown(app.wait_window())
                self.assertEqual(app.boxes(), [])
                self.assertEqual(self.log.write_bytes(app.run), [0xFF, 0xFF])
                app.close()
                self.assertEqual(app.wait_exit(), 0)

    def test_auto_mode_still_shows_the_start_up_messages(self):
        app = self.start(args=["auto"], device=None)
        box = app.wait_box()
        self.assert_plain_message(box, NOT_CONNECTED)
        box.press("OK")
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])
        self.assertEqual(self.log.calls(), ["FT_OpenEx", "FT_OpenEx"])

    def test_auto_mode_sends_the_state_and_ends_without_a_window(self):
        app = self.start(args=["auto"])
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])
        log = self.log
        self.assertEqual(len(log.runs()), 1)
        self.assertEqual(calls_of(log, None),
                         [OPEN_SELVIX, RESET, DIVISOR, BITBANG, write(0xFF), write(0xFF)])

    def test_failing_driver_call_is_reported_once_and_nothing_is_sent_afterwards(self):
        close = ("FT_Close", {}, 0)
        cases = [
            # SELVIX_SIM_FAIL, the call the message names, the driver calls by the time it shows
            ("FT_ResetDevice", "FT_ResetDevice",
             [OPEN_SELVIX, failed(RESET)]),
            ("FT_SetDivisor", "FT_SetDivisor",
             [OPEN_SELVIX, RESET, failed(DIVISOR)]),
            ("FT_SetBitMode", "FT_SetBitMode",
             [OPEN_SELVIX, RESET, DIVISOR, failed(BITBANG)]),
            ("FT_Write:1", "FT_Write",
             [OPEN_SELVIX, RESET, DIVISOR, BITBANG, failed(write(0xFF)), close]),
            # channel B's write of the start-up fails; a failing close changes nothing
            ("FT_Write:2", "FT_Write",
             [OPEN_SELVIX, RESET, DIVISOR, BITBANG, write(0xFF), failed(write(0xFF)), close]),
            ("FT_Write:1,FT_Close", "FT_Write",
             [OPEN_SELVIX, RESET, DIVISOR, BITBANG, failed(write(0xFF)), failed(close)]),
        ]
        for fail, call, calls_at_message in cases:
            with self.subTest(fail):
                self.new_case(fail)
                app = self.start(fail=fail)
                box = app.wait_box()
                self.assert_plain_message(box, HARDWARE_ERROR + call)
                self.assertIsNone(app.window())
                self.assertEqual(judged(calls_of(self.log, app.run)), calls_at_message)

                self.ok_then_window_with_the_link_down(app, box)
                self.assertEqual(judged(calls_of(self.log, app.run)), calls_at_message)

                app.close()
                self.assertEqual(app.wait_exit(), 0)

    def test_unknown_stored_state_code_is_reported_and_sent_as_input_1(self):
        # Channel A's stored code 7 is no state; channel B's 12 is input 2,
        # disconnected. Both start-up writes carry A's code: two messages.
        self.reg_set("HKCU", harness.SETTINGS_KEY, "StanA", "dword", 7)
        self.reg_set("HKCU", harness.SETTINGS_KEY, "StanB", "dword", 12)
        app = self.start()
        for writes_before in ([], [0xFF]):
            box = app.wait_box()
            self.assert_plain_message(box, UNKNOWN_CODE_A)
            self.assertEqual(self.log.write_bytes(app.run), writes_before)
            box.press("OK")
        app.wait_window()
        self.assertEqual(app.boxes(), [])
        # A sent as input 1 connected; B as input 2 disconnected.
        self.assertEqual(self.log.write_bytes(app.run), [0xFF, 0xD7])
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_clicking_inputs_sends_the_control_byte_and_lights_the_input(self):
        app = self.start()
        app.wait_window()
        a, b = harness.PICTURES["A"], harness.PICTURES["B"]
        steps = [
            # picture clicked, the unlit picture shown again, inputs lit on A and B, byte sent
            (a[3][0], a[1][0], [3], [1], 0xFD),
            (b[2][0], b[1][0], [3], [2], 0xDD),
            (a[4][0], a[3][0], [4], [2], 0xD9),
            (b[4][0], b[2][0], [4], [4], 0xC9),
        ]
        sent = [0xFF, 0xFF]
        for clicked, unlit_again, lit_a, lit_b, byte in steps:
            with self.subTest(clicked=clicked):
                app.click(clicked)
                sent.append(byte)
                log = app.wait_log(lambda l: len(l.write_bytes(app.run)) >= len(sent))
                self.assertEqual(log.write_bytes(app.run), sent)
                state = app.wait_until(lambda s: (s.lit("A"), s.lit("B")) == (lit_a, lit_b),
                                       what="A %s, B %s lit" % (lit_a, lit_b))
                self.assertFalse(state.picture_visible(clicked))
                self.assertTrue(state.picture_visible(unlit_again))

        app.no_box_for(0.3)
        self.assertEqual(self.log.calls(app.run).count("FT_Write"), len(sent))
        app.close()
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
