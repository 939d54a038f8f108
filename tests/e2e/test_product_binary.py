"""The program as shipped: build/win32/selvix.exe, the 32-bit build, read
from its file (the other end-to-end tests run this same file)."""

import re
import subprocess
import unittest
from pathlib import Path

from pe_file import icon_images, version_info

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "win32"
OBJDUMP = "i686-w64-mingw32-objdump"
VERSION = re.search(r"project\(selvix VERSION ([\d.]+)", (ROOT / "CMakeLists.txt").read_text())[1]

# What Windows itself provides; anything else would have to ship beside the
# program, and ftd2xx.dll must never be imported (a missing driver would stop
# the program before it could say the switch is not connected).
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msimg32.dll",
               "msvcrt.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll", "shell32.dll",
               "user32.dll", "uxtheme.dll"}
DRIVER_CALLS = ["FT_Close", "FT_OpenEx", "FT_ResetDevice", "FT_SetBitMode", "FT_SetDivisor",
                "FT_Write"]


def headers(path):
    return subprocess.run([OBJDUMP, "-p", str(path)], capture_output=True, text=True,
                          check=True).stdout


class ProductBinaryTest(unittest.TestCase):

    def test_selvix_exe_is_a_self_contained_32_bit_windows_program(self):
        text = headers(BUILD / "selvix.exe")
        self.assertIn("file format pei-i386", text)
        self.assertRegex(text, r"Magic\s+010b\s+\(PE32\)")
        self.assertRegex(text, r"Subsystem\s+00000002\s+\(Windows GUI\)")
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", text)}
        self.assertTrue(imported, "no imports found")
        self.assertLessEqual(imported, SYSTEM_DLLS)
        self.assertNotIn("ftd2xx.dll", imported)

    def test_selvix_exe_is_terminal_server_aware(self):
        # Without the mark a remote-desktop server gives the program a
        # per-user Windows folder (GetWindowsDirectory), not the one where
        # the service tool lies and which uninstall mode cleans.
        characteristics = re.search(r"DllCharacteristics\s+([0-9a-fA-F]+)",
                                    headers(BUILD / "selvix.exe"))
        self.assertIsNotNone(characteristics, "no DllCharacteristics in the headers")
        self.assertTrue(int(characteristics.group(1), 16) & 0x8000,
                        "IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE not set")

    def test_selvix_exe_does_not_import_msimg32(self):
        # Not one of the system's known DLLs: Windows would take a file of
        # that name from the program's folder first.
        imported = re.findall(r"DLL Name: (\S+)", headers(BUILD / "selvix.exe"))
        self.assertTrue(imported, "no imports found")
        self.assertNotIn("msimg32.dll", [name.lower() for name in imported])

    def test_selvix_exe_names_itself_in_its_version_resource(self):
        # What Windows shows as the program's name and details (Task
        # Manager, the file's properties).
        info = version_info((BUILD / "selvix.exe").read_bytes())
        self.assertEqual(info.table, "041504E2")
        self.assertEqual(info.strings, {
            "CompanyName": "TAVERON",
            "FileDescription": "Przełącznik Video",
            "FileVersion": VERSION + ".0",
            "InternalName": "selvix",
            "OriginalFilename": "selvix.exe",
            "ProductName": "Przełącznik Video",
            "ProductVersion": VERSION,
        })

    def test_selvix_exe_carries_its_icon_at_every_size_windows_shows(self):
        # The title bar, taskbar, Alt+Tab, Start, Explorer, Apps and
        # features and the shortcuts (which point at the program's first
        # icon) at 100 % to 200 % and beyond: 32-bit images with alpha, the
        # largest PNG-compressed.
        images = icon_images((BUILD / "selvix.exe").read_bytes())
        self.assertEqual([(i.size, i.bits) for i in images],
                         [(size, 32) for size in (16, 20, 24, 32, 40, 48, 64, 256)])
        self.assertEqual([i.size for i in images if i.png], [256])

    def test_selvix_exe_declares_common_controls_6_per_monitor_dpi_awareness_and_as_invoker(self):
        data = (BUILD / "selvix.exe").read_bytes()
        manifest = re.search(rb"<assembly .*?</assembly>", data, re.S)
        self.assertIsNotNone(manifest, "no manifest in the program")
        manifest = manifest.group(0).decode("utf-8")
        self.assertRegex(manifest, r'name="Microsoft\.Windows\.Common-Controls"\s+'
                                   r'version="6\.0\.0\.0"\s+processorArchitecture="(x86|\*)"')
        self.assertIn('<requestedExecutionLevel level="asInvoker"', manifest)
        # Per-monitor v2 from Windows 10 1703, per monitor from 8.1, the
        # system's resolution before (where "true/pm" reads as "true").
        self.assertRegex(manifest, r'<dpiAwareness xmlns="http://schemas\.microsoft\.com/SMI/2016/'
                                   r'WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>')
        self.assertRegex(manifest, r'<dpiAware xmlns="http://schemas\.microsoft\.com/SMI/2005/'
                                   r'WindowsSettings">true/pm</dpiAware>')

    def test_the_simulator_exports_the_six_driver_calls_by_their_plain_names(self):
        text = headers(BUILD / "tools" / "ftd2xx_sim" / "ftd2xx.dll")
        table = text.split("[Ordinal/Name Pointer] Table", 1)[1]
        exported = re.findall(r"\[\s*\d+\]\s+(\S+)", table.split("\n\n", 1)[0])
        self.assertEqual(sorted(exported), DRIVER_CALLS)


if __name__ == "__main__":
    unittest.main()
