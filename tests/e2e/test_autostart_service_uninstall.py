"""Start with Windows, the hand-off to the EEPROM tool and uninstall mode, end
to end: the real program against the switch simulator, with a stand-in for
the vendor's programs (MProg.exe, FTDIUNIN.EXE) that logs each of its starts."""

import unittest

import harness
from harness import (CMD_SERVICE_TOOL, CMD_START_WITH_WINDOWS, CMD_START_WITH_WINDOWS_AUTO, IDNO,
                     IDOK, IDYES, PICTURES, RUN_KEY, SETTINGS_KEY, STARTUP_APPROVED_RUN, TITLE,
                     E2ETestCase, control_byte)

QUESTION_CAPTION = "Uwaga !!! prawdopodobnie niezaprogramowana pamięć EEPROM..."
QUESTION = (
    "Urządzenie podłączone do portu USB zostało rozpoznane i działa poprawnie\n"
    "ale nie jest to przeznaczony do współpracy z tym programem przełącznik\n"
    "video lub jego pamięć EEPROM nie została jeszcze zaprogramowana.\n"
    "\n"
    "Czy chcesz uruchomić narzędzie serwisowe i wykonać\n"
    "programowanie pamięci w układzie ? "
)
NO_VALID_DATA = (
    "Brak poprawnych danych w pamięci EEPROM urządzenia.\n"
    "Program uruchomi się, lecz funkcje związane z komunikacją\n"
    "przez USB zostaną wyłączone !!!"
)
RECONNECT = (
    "Uwaga !!! Aby zmiany dokonane w konfiguracji urządzenia\n"
    "odniosły skutek musi ono zostać ponownie rozpoznane\n"
    "przez system.\n"
    "\n"
    "Należy odłączyć przewód USB od komputera, podłączyć go\n"
    "ponownie i powtórzyć procedurę instalacji sterowników za\n"
    "pomocą systemowego kreatora."
)
TOOL_MISSING = "Brak pliku MProg.exe !!!"
UNINSTALLER_MISSING = "Brak pliku FTDIUNIN.EXE !!!"
DELETE_FAILED = "Błąd podczas kasowania "
ALREADY_RUNNING = "Program jest już uruchomiony !!!"
UNSAFE_FOLDER = (
    "Uwaga !!! Start z Windows nie został włączony.\n"
    "\n"
    "Program jest uruchomiony z folderu, w którym pliki mogą zmieniać\n"
    "zwykli użytkownicy, a z Windows uruchamiałby się u wszystkich\n"
    "użytkowników tego komputera.\n"
    "\n"
    "Należy zainstalować program instalatorem albo przenieść go do folderu\n"
    "Program Files i ponownie włączyć start z Windows."
)

TAVERON_KEY = r"Software\TAVERON"
# Windows' marks of a start-up entry as it writes them: 02 and zeros for on,
# 03, three zeros and the time of the change for turned off by the user.
MARK_ON = "02" + "00" * 11
MARK_OFF = "03000000" + "102F8C5A3B7ED901"
FILE_ATTRIBUTE_READONLY = 0x1

OPEN_SELVIX_FAILS = ("FT_OpenEx", {"description": "selvix", "flags": "2"}, "failed")
OPEN_UNPROGRAMMED = ("FT_OpenEx", {"description": "USB <-> Serial", "flags": "2"}, 0)
CLOSE = ("FT_Close", {}, 0)

def judged_calls(log, run=None):
    """The driver calls (of one run, an App's `run`) as (name, args, status),
    every non-zero status as "failed"."""
    return [(e.call, e.args, e.status if e.status == 0 else "failed")
            for e in log.driver_calls(run)]


def autostart_marks(app):
    """(StartzWin checked, StartzWinAuto checked), read inside the program."""
    menu = app.menu()
    return menu.checked(CMD_START_WITH_WINDOWS), menu.checked(CMD_START_WITH_WINDOWS_AUTO)


class AutostartServiceUninstallTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        folders = cls.probe.folders()
        cls.mprog = folders["windows"] + "\\MProg.exe"
        cls.shortcut = folders["desktop"] + "\\selvix.lnk"
        cls.uninstaller = folders["system"] + "\\FTDIUNIN.EXE"
        cls.uninstaller_ini = folders["system"] + "\\FTD2XXUN.INI"

    def setUp(self):
        super().setUp()
        self.assert_vendor_files_absent()

    def new_case(self, name):
        super().new_case(name)
        self.remove_placed_files()
        self.assert_vendor_files_absent()

    # Helpers ----------------------------------------------------------------

    def assert_vendor_files_absent(self):
        for path in (self.mprog, self.shortcut, self.uninstaller, self.uninstaller_ini):
            self.assertIsNone(self.probe.file_attributes(path), "%s is left over" % path)

    def assert_window_not_shown(self, app):
        state = app.window()
        self.assertTrue(state is None or not state.visible, "window shown: %r" % (state,))

    def run_value(self):
        return self.reg_get("HKLM", RUN_KEY, "selvix")

    def wait_run_value(self, expected, timeout=5.0):
        self.assertEqual(self.wait_for(self.run_value, lambda value: value == expected, timeout),
                         expected)

    def startup_mark(self):
        return self.reg_get("HKLM", STARTUP_APPROVED_RUN, "selvix")

    def assert_tool_started_once(self):
        runs = self.wait_stand_in_runs(1)
        self.assertEqual(len(runs), 1, runs)
        run = runs[0]
        self.assertEqual(run.path.lower(), self.mprog.lower())
        # The tool's path is the Windows folder and "/MProg.exe", as it is.
        self.assertEqual(run.words, [self.mprog[:-len("\\MProg.exe")] + "/MProg.exe"])
        self.assertEqual(run.arguments, "")

    def place_everything_uninstall_removes(self):
        """MProg.exe, a read-only shortcut, settings with a subkey, the Run
        value, and the driver uninstaller with its settings file."""
        self.place_stand_in(self.mprog)
        self.place_file(self.shortcut, b"L\0\0\0 shortcut stand-in")
        attributes = self.probe.set_file_attributes(self.shortcut, FILE_ATTRIBUTE_READONLY)
        self.assertTrue(attributes & FILE_ATTRIBUTE_READONLY, "shortcut not read-only: %#x" % attributes)
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "Razem", "dword", 1)
        self.reg_set("HKCU", SETTINGS_KEY + r"\Okno\Stare", "Pozycja_gora", "dword", 5)
        self.reg_set("HKLM", RUN_KEY, "selvix", "sz", '"C:\\Program Files\\selvix\\selvix.exe" auto')
        self.place_stand_in(self.uninstaller)
        self.place_file(self.uninstaller_ini, b"[Uninstall]\r\n")

    # Autostart ------------------------------------------------------------------

    def test_start_menu_writes_both_autostart_forms_and_a_restart_shows_them(self):
        self.use_program_files_folder()
        app = self.start()
        app.wait_window()
        self.assertEqual(autostart_marks(app), (False, False))
        plain = '"%s"' % self.program_path()
        steps = [
            # menu command, the Run value afterwards, (StartzWin, StartzWinAuto) checked
            ("StartzWin on", CMD_START_WITH_WINDOWS, ("sz", plain), (True, False)),
            ("StartzWinAuto moves it", CMD_START_WITH_WINDOWS_AUTO, ("sz", plain + " auto"), (False, True)),
            ("StartzWin moves it back", CMD_START_WITH_WINDOWS, ("sz", plain), (True, False)),
            ("StartzWin off", CMD_START_WITH_WINDOWS, None, (False, False)),
        ]
        for name, command, value, marks in steps:
            with self.subTest(name):
                app.command(command)
                self.wait_run_value(value)
                self.assertEqual(autostart_marks(app), marks)
                self.assertEqual(app.boxes(), [])
                app.close()
                self.assertEqual(app.wait_exit(), 0)

                # The next start reads the value back into the check marks.
                app = self.start()
                app.wait_window()
                self.assertEqual(autostart_marks(app), marks)
                self.assertEqual(self.run_value(), value)
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_start_up_check_marks_follow_the_last_four_characters_of_the_value(self):
        cases = [
            # Run value data (None: no value), (StartzWin, StartzWinAuto) checked
            ('"C:\\Program Files\\selvix\\selvix.exe" auto', (False, True)),
            ("auto", (False, True)),
            ("C:\\selvix\\selvix.exe -xauto", (False, True)),
            ('"C:\\selvix\\selvix.exe" AUTO', (True, False)),
            ('"C:\\selvix\\selvix.exe" autO', (True, False)),
            ("", (True, False)),
            ("aut", (True, False)),
            (None, (False, False)),
        ]
        for data, marks in cases:
            with self.subTest(data=data):
                self.end_programs()
                if data is None:
                    self.reg_delete_value("HKLM", RUN_KEY, "selvix")
                else:
                    self.reg_set("HKLM", RUN_KEY, "selvix", "sz", data)
                app = self.start()
                app.wait_window()
                self.assertEqual(autostart_marks(app), marks)
                self.assertEqual(self.run_value(), None if data is None else ("sz", data))

    def test_stored_commands_start_the_program_from_a_folder_with_blanks(self):
        self.use_program_files_folder("Video Switch")
        self.assertIn(" ", self.program_path())
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 2)
        stored_state = [control_byte(3, 1), control_byte(3, 2)]
        cases = [
            # menu command that stores the command, whether the stored command opens the window
            ("automatic form", CMD_START_WITH_WINDOWS_AUTO, False),
            ("plain form", CMD_START_WITH_WINDOWS, True),
        ]
        for name, command, with_window in cases:
            with self.subTest(name):
                self.end_programs()
                app = self.start()
                app.wait_window()
                app.command(command)
                expected = '"%s"%s' % (self.program_path(), "" if with_window else " auto")
                self.wait_run_value(("sz", expected))
                app.close()
                self.assertEqual(app.wait_exit(), 0)

                # Windows runs the stored data as a command line at logon.
                started = self.launch(self.run_value()[1])
                if with_window:
                    state = started.wait_window()
                    self.assertEqual((state.lit("A"), state.lit("B")), ([3], [2]))
                    self.assertEqual(started.boxes(), [])
                    started.close()
                    self.assertEqual(started.wait_exit(), 0)
                else:
                    seen = started.observe_until_exit()
                    self.assertEqual(seen.exit_code, 0)
                    self.assertFalse(seen.window_ever_visible)
                    self.assertEqual(seen.boxes, [])
                self.assertEqual(self.log.write_bytes(started.run), stored_state)

    def test_an_entry_windows_turned_off_shows_unchecked_until_turned_on_again(self):
        # A 32-bit prefix is 32-bit Windows: the marks lie in StartupApproved\Run.
        self.use_program_files_folder()
        plain = '"%s"' % self.program_path()
        old = '"C:\\Old\\selvix.exe"'
        cases = [
            # Run value data, the mark, (StartzWin, StartzWinAuto) checked
            (plain, MARK_ON, (True, False)),
            (plain + " auto", MARK_OFF, (False, False)),
            (old, MARK_OFF, (False, False)),
        ]
        for data, mark, marks in cases:
            with self.subTest(data=data, mark=mark):
                self.end_programs()
                self.reg_set("HKLM", RUN_KEY, "selvix", "sz", data)
                self.reg_set("HKLM", STARTUP_APPROVED_RUN, "selvix", "binary", mark)
                app = self.start()
                app.wait_window()
                self.assertEqual(autostart_marks(app), marks)
                self.assertEqual(self.run_value(), ("sz", data))
                self.assertEqual(self.startup_mark(), ("binary", mark))

        with self.subTest("turning on removes the mark"):
            app.command(CMD_START_WITH_WINDOWS)
            self.wait_run_value(("sz", plain))
            self.assertIsNone(self.wait_for(self.startup_mark, lambda value: value is None))
            self.assertEqual(autostart_marks(app), (True, False))
            self.assertEqual(app.boxes(), [])
            app.close()
            self.assertEqual(app.wait_exit(), 0)

        with self.subTest("the next start shows it on; turning off leaves a mark"):
            app = self.start()
            app.wait_window()
            self.assertEqual(autostart_marks(app), (True, False))
            # The user turns the entry off in Task Manager while the program runs.
            self.reg_set("HKLM", STARTUP_APPROVED_RUN, "selvix", "binary", MARK_OFF)
            app.command(CMD_START_WITH_WINDOWS)
            self.wait_run_value(None)
            self.assertEqual(autostart_marks(app), (False, False))
            self.assertEqual(self.startup_mark(), ("binary", MARK_OFF))
            self.assertEqual(app.boxes(), [])
            app.close()
            self.assertEqual(app.wait_exit(), 0)

    def test_a_copy_in_a_users_own_folder_does_not_start_with_windows(self):
        # The test's program folder is the user's own, as a zip unpacked in
        # Downloads is: every user's log-on would start a file one user may
        # replace. Turning a form on says why and changes nothing; turning
        # the start off still works.
        plain = '"%s"' % self.program_path()
        for command in (CMD_START_WITH_WINDOWS, CMD_START_WITH_WINDOWS_AUTO):
            with self.subTest(command=command):
                self.new_case(str(command))
                app = self.start()
                app.wait_window()
                app.command(command)
                box = app.wait_box()
                self.assert_plain_message(box, UNSAFE_FOLDER)
                box.press("OK")
                self.assertEqual(autostart_marks(app), (False, False))
                self.assertIsNone(self.run_value())
        with self.subTest("turning off"):
            self.reg_set("HKLM", RUN_KEY, "selvix", "sz", plain)
            self.end_programs()
            app = self.start()
            app.wait_window()
            self.assertEqual(autostart_marks(app), (True, False))
            app.command(CMD_START_WITH_WINDOWS)
            self.wait_run_value(None)
            self.assertEqual(autostart_marks(app), (False, False))
            self.assertEqual(app.boxes(), [])

    # The unprogrammed controller at start-up -------------------------------------------

    def test_unprogrammed_controller_question_and_its_answers(self):
        cases = [
            # answer, MProg.exe in the Windows folder
            ("No", False),
            ("Yes", True),
            ("Yes", False),
        ]
        for answer, tool in cases:
            with self.subTest(answer=answer, tool=tool):
                self.new_case("%s tool %s" % (answer, tool))
                if tool:
                    self.place_stand_in(self.mprog)
                app = self.start(device="USB <-> Serial", env=self.stand_in_env())
                question = app.wait_box()
                self.assertEqual(question.caption, QUESTION_CAPTION)
                self.assertEqual(question.text_lf, QUESTION)
                self.assertEqual(question.button_ids, [IDYES, IDNO])
                self.assertEqual(question.style(), {"icon": "question", "default_id": IDYES})
                self.assert_window_not_shown(app)
                self.assertEqual(judged_calls(self.log, app.run), [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED])

                question.press(IDYES if answer == "Yes" else IDNO)
                box = app.wait_box()
                self.assert_window_not_shown(app)
                if answer == "Yes" and tool:
                    self.assert_plain_message(box, RECONNECT)
                    # The link was closed before the tool started.
                    self.assertEqual(judged_calls(self.log, app.run),
                                     [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED, CLOSE])
                    self.assert_tool_started_once()
                    box.press("OK")
                    seen = app.observe_until_exit()
                    self.assertEqual(seen.exit_code, 0)
                    self.assertFalse(seen.window_ever_visible)
                    self.assertEqual(seen.boxes, [])
                    # No later start-up step ran: no settings, no control byte.
                    self.assertFalse(self.probe.reg_key_exists("HKCU", SETTINGS_KEY))
                    self.assertEqual(judged_calls(self.log, app.run),
                                     [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED, CLOSE])
                    continue

                self.assert_plain_message(box, NO_VALID_DATA if answer == "No" else TOOL_MISSING)
                # The message comes first, then the link is closed.
                self.assertEqual(judged_calls(self.log, app.run), [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED])
                box.press("OK")
                state = app.wait_window()
                self.assertEqual((state.lit("A"), state.lit("B")), ([1], [1]))
                self.assertEqual(app.boxes(), [])
                self.assertEqual(judged_calls(self.log, app.run),
                                 [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED, CLOSE])
                # Switching works on screen only.
                app.click(PICTURES["A"][3][0])
                app.wait_until(lambda s: s.lit("A") == [3], what="input 3 of A lit")
                app.no_box_for(0.5)
                self.assertEqual(judged_calls(self.log, app.run),
                                 [OPEN_SELVIX_FAILS, OPEN_UNPROGRAMMED, CLOSE])
                self.assertEqual(self.stand_in_runs(), [])
                app.close()
                self.assertEqual(app.wait_exit(), 0)

    # The MProg menu command ----------------------------------------------------------------

    def test_service_command_without_the_tool_closes_the_link_and_keeps_running(self):
        app = self.start(env=self.stand_in_env())
        app.wait_window()
        sent = [0xFF, 0xFF]
        self.assertEqual(self.log.write_bytes(app.run), sent)

        app.command(CMD_SERVICE_TOOL)
        box = app.wait_box()
        self.assert_plain_message(box, TOOL_MISSING)
        self.assertEqual(self.log.calls(app.run)[-1], "FT_Close")
        self.assertEqual(self.log.calls_named("FT_Close", app.run)[-1].status, 0)
        box.press("OK")

        state = app.wait_window()
        self.assertTrue(app.running)
        self.assertEqual(app.boxes(), [])
        calls = judged_calls(self.log, app.run)
        app.click(PICTURES["B"][4][0])
        app.wait_until(lambda s: s.lit("B") == [4], what="input 4 of B lit")
        app.no_box_for(0.5)
        self.assertEqual(judged_calls(self.log, app.run), calls)
        self.assertEqual(self.log.write_bytes(app.run), sent)
        self.assertEqual(self.stand_in_runs(), [])
        self.assertEqual(state.caption, TITLE)
        app.close()
        self.assertEqual(app.wait_exit(), 0)

    def test_service_command_with_the_tool_hands_over_and_ends_without_saving(self):
        self.place_stand_in(self.mprog)
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 2)
        app = self.start(env=self.stand_in_env())
        state = app.wait_window()
        self.assertEqual((state.lit("A"), state.lit("B")), ([3], [2]))
        stored = self.reg_list("HKCU", SETTINGS_KEY)
        self.assertEqual(stored["StanA"], ("dword", 3))

        app.click(PICTURES["A"][4][0])
        log = app.wait_log(lambda l: len(l.write_bytes(app.run)) >= 3)
        self.assertEqual(log.write_bytes(app.run),
                         [control_byte(3, 1), control_byte(3, 2), control_byte(4, 2)])
        app.wait_until(lambda s: s.lit("A") == [4], what="input 4 of A lit")

        app.command(CMD_SERVICE_TOOL)
        box = app.wait_box()
        self.assert_plain_message(box, RECONNECT)
        self.assertEqual(self.log.calls(app.run)[-1], "FT_Close")
        self.assert_tool_started_once()
        box.press("OK")
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertEqual(seen.boxes, [])
        self.assertEqual(self.log.calls(app.run).count("FT_Write"), 3)
        # Nothing was saved at its end: the click's code was stored as it was
        # made, and the position stays the stored one.
        self.assertEqual(self.reg_list("HKCU", SETTINGS_KEY), dict(stored, StanA=("dword", 4)))

        self.remove_placed_files()
        again = self.start()
        state = again.wait_window()
        self.assertEqual((state.lit("A"), state.lit("B")), ([4], [2]))
        again.close()
        self.assertEqual(again.wait_exit(), 0)

    # Uninstall mode ---------------------------------------------------------------------------

    def test_uninstall_with_nothing_to_remove_reports_each_missing_file(self):
        app = self.start(args=["uninstal"], env=self.stand_in_env())
        for text in (DELETE_FAILED + self.mprog, DELETE_FAILED + self.shortcut, UNINSTALLER_MISSING):
            with self.subTest(text):
                box = app.wait_box()
                self.assert_plain_message(box, text)
                self.assert_window_not_shown(app)
                box.press("OK")
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])
        self.assertEqual(self.log.entries, [], "the driver must not be used in uninstall mode")
        self.assertFalse(self.probe.reg_key_exists("HKCU", SETTINGS_KEY))
        self.assertEqual(self.stand_in_runs(), [])

    def test_uninstall_removes_the_traces_and_starts_the_driver_uninstaller(self):
        self.place_everything_uninstall_removes()
        app = self.start(args=["uninstal"], env=self.stand_in_env())
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])

        self.assertIsNone(self.probe.file_attributes(self.mprog))
        self.assertIsNone(self.probe.file_attributes(self.shortcut))
        self.assertFalse(self.probe.reg_key_exists("HKCU", SETTINGS_KEY))
        self.assertTrue(self.probe.reg_key_exists("HKCU", TAVERON_KEY))
        self.assertIsNone(self.run_value())
        self.assertEqual(self.log.entries, [], "the driver must not be used in uninstall mode")

        runs = self.wait_stand_in_runs(1)
        self.assertEqual(len(runs), 1, runs)
        self.assertEqual(runs[0].path.lower(), self.uninstaller.lower())
        self.assertEqual(runs[0].arguments, self.uninstaller_ini)
        self.assertEqual(runs[0].words[1:], [self.uninstaller_ini])
        # Nothing else went: the driver uninstaller and its settings file stay.
        self.assertIsNotNone(self.probe.file_attributes(self.uninstaller))
        self.assertIsNotNone(self.probe.file_attributes(self.uninstaller_ini))

    def test_uninstall_with_an_uninstaller_that_does_not_start_reports_it_missing(self):
        self.place_everything_uninstall_removes()
        # A file by the uninstaller's name that is no program.
        self.place_file(self.uninstaller, b"not a program\r\n")
        app = self.start(args=["uninstal"], env=self.stand_in_env())
        # The shell is slow to give up on a file that is no program: under
        # emulation on a busy machine its box came after 17 s.
        box = app.wait_box(timeout=60)
        # The system's own box says first why it could not start the file.
        self.assertNotEqual(box.caption, TITLE)
        self.assertEqual(box.button_labels, ["OK"])
        self.assert_window_not_shown(app)
        box.press("OK")
        box = app.wait_box()
        self.assert_plain_message(box, UNINSTALLER_MISSING)
        box.press("OK")
        seen = app.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])
        # The rest of the mode ran as usual.
        self.assertIsNone(self.probe.file_attributes(self.mprog))
        self.assertFalse(self.probe.reg_key_exists("HKCU", SETTINGS_KEY))
        self.assertIsNone(self.run_value())
        self.assertEqual(self.stand_in_runs(), [])

    def test_uninstall_while_a_copy_runs_only_reports_the_running_copy(self):
        first = self.start()
        first.wait_window()
        self.place_everything_uninstall_removes()
        settings = self.reg_list("HKCU", SETTINGS_KEY)
        run_value = self.run_value()

        second = self.start(args=["uninstal"], env=self.stand_in_env())
        box = second.wait_box()
        self.assertEqual((box.caption, box.text_lf, box.button_ids), (TITLE, ALREADY_RUNNING, [IDOK]))
        box.press("OK")
        seen = second.observe_until_exit()
        self.assertEqual(seen.exit_code, 0)
        self.assertFalse(seen.window_ever_visible)
        self.assertEqual(seen.boxes, [])

        for path in (self.mprog, self.shortcut, self.uninstaller, self.uninstaller_ini):
            self.assertIsNotNone(self.probe.file_attributes(path), "%s was removed" % path)
        self.assertEqual(self.reg_list("HKCU", SETTINGS_KEY), settings)
        self.assertTrue(self.probe.reg_key_exists("HKCU", SETTINGS_KEY + r"\Okno\Stare"))
        self.assertEqual(self.run_value(), run_value)
        self.assertEqual(self.stand_in_runs(), [])
        self.assertEqual(self.log.of(second.run), [])
        self.assertTrue(first.running)


if __name__ == "__main__":
    unittest.main()
