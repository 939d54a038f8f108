"""Which system libraries the program loads, and when. At start only
kernel32, advapi32 and the C runtime: an auto start that shows no box needs
no more. The user-interface and shell libraries load at their first call (a
box, the window, the shell); one that cannot be loaded then ends the run as
a fatal application error (the system's box on Windows)."""

import re
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import E2ETestCase, windows_path

ROOT = Path(__file__).resolve().parents[2]
SELVIX_EXE = ROOT / "build" / "win32" / "selvix.exe"
OBJDUMP = "i686-w64-mingw32-objdump"

LOADED_AT_START = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"}
LOADED_AT_FIRST_CALL = {"user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll", "ole32.dll",
                        "oleacc.dll", "oleaut32.dll", "ws2_32.dll"}

HARDWARE_ERROR = "Błąd w komunikacji ze sprzętem..."


def objdump(*args):
    return subprocess.run([OBJDUMP, *args, str(SELVIX_EXE)], capture_output=True, text=True,
                          check=True).stdout


def delay_loaded_libraries():
    """The DLL names in the delay-load tables (the .didat section)."""
    for line in objdump("-h").splitlines():
        words = line.split()
        if len(words) > 5 and words[1] == ".didat":
            size, offset = int(words[2], 16), int(words[5], 16)
            data = SELVIX_EXE.read_bytes()[offset:offset + size]
            return {name.decode().lower() for name in re.findall(rb"([\w.-]+\.dll)\0", data, re.I)}
    return set()


class ImportTablesTest(unittest.TestCase):

    def test_only_kernel32_advapi32_and_the_c_runtime_load_with_the_program(self):
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", objdump("-p"))}
        self.assertEqual(imported, LOADED_AT_START)
        self.assertEqual(delay_loaded_libraries(), LOADED_AT_FIRST_CALL)


class LibrariesOnDemandTest(E2ETestCase):

    def test_auto_start_with_a_failing_driver_call_still_shows_its_message(self):
        cases = [
            # SELVIX_SIM_FAIL, the call the message names, the driver calls in all
            ("FT_SetBitMode", "FT_SetBitMode",
             ["FT_OpenEx", "FT_ResetDevice", "FT_SetDivisor", "FT_SetBitMode"]),
            ("FT_Write:1", "FT_Write",
             ["FT_OpenEx", "FT_ResetDevice", "FT_SetDivisor", "FT_SetBitMode", "FT_Write",
              "FT_Close"]),
        ]
        for fail, call, calls in cases:
            with self.subTest(fail):
                self.new_case(fail)
                app = self.start(args=["auto"], fail=fail)
                box = app.wait_box()
                self.assert_plain_message(box, HARDWARE_ERROR + call)
                box.press("OK")
                seen = app.observe_until_exit()
                self.assertEqual(seen.exit_code, 0)
                self.assertFalse(seen.window_ever_visible)
                self.assertEqual(seen.boxes, [])
                self.assertEqual(self.log.calls(app.run), calls)

    def test_a_library_missing_at_its_first_call_ends_the_run_as_a_fatal_application_error(self):
        # Uninstall mode asks shell32 for the desktop folder before it shows
        # anything, and Wine is told not to load shell32. With no user32 in
        # the process Wine's FatalAppExitW writes its text as an error where
        # Windows shows it in its box; either way no exception, no crash.
        session_env = self.session.wine_env()
        app = self.start(args=["uninstal"], env={
            "WINEDLLOVERRIDES": session_env["WINEDLLOVERRIDES"] + ";shell32=d",
            "WINEDEBUG": "-all,err+seh"})
        self.assertNotEqual(app.wait_exit(), 0)
        output = (self.test_dir / "selvix-1.out").read_text(encoding="utf-8", errors="replace")
        self.assertRegex(output, r'FatalAppExitW L"shell32\.dll: \S')
        self.assertNotIn("xception", output)

    def test_a_system_library_planted_beside_the_program_is_not_loaded(self):
        # oleacc.dll is not one of Windows' known DLLs, and the program loads
        # it when a screen reader first asks. A file of that name beside the
        # program (here a DLL without its functions, which would end the run)
        # must not be the one loaded: Wine's loader tells which file it
        # loaded. ftd2xx.dll is the one library taken from there.
        shutil.copy(self.session.config.simulator_dll, self.app_dir / "oleacc.dll")
        app = self.start(env={"WINEDEBUG": "-all,+loaddll"})
        app.wait_window()
        names = {c["name"] for c in app.accessibility()["controls"]}
        self.assertIn("Kanał A, wejście 1", names)
        self.assertTrue(app.running)
        output = (self.test_dir / "selvix-1.out").read_text(encoding="utf-8", errors="replace")
        loaded = [path.replace("\\\\", "\\").lower()
                  for path in re.findall(r'Loaded L"([^"]+)"', output)]
        system = self.probe.folders()["system"].lower() + "\\"
        self.assertIn(system + "oleacc.dll", loaded)
        program_folder = windows_path(self.app_dir).lower() + "\\"
        self.assertNotIn(program_folder + "oleacc.dll", loaded)
        self.assertIn(program_folder + "ftd2xx.dll", loaded)


if __name__ == "__main__":
    unittest.main()
