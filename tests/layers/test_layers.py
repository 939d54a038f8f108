#!/usr/bin/env python3
"""The folder check on the real sources, and on copies with a planted fault."""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import check_layers  # noqa: E402

SRC = HERE.parents[1] / "src"


class FolderLayers(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.src = Path(self._dir.name) / "src"
        shutil.copytree(SRC, self.src)

    def tearDown(self):
        self._dir.cleanup()

    def plant(self, relative, line):
        path = self.src / relative
        path.write_text(line + "\n" + path.read_text(encoding="utf-8"), encoding="utf-8")

    def test_the_sources_are_layered(self):
        self.assertEqual(check_layers.problems(SRC), [])

    def test_an_upward_include_is_named(self):
        self.plant("link/control_byte.cpp", '#include "app/startup.h"')
        self.assertEqual(check_layers.problems(self.src), [
            'src/link/control_byte.cpp:1: #include "app/startup.h": link/ (the rules) '
            "includes app/ (the application flow), which stands above it"])

    def test_an_include_that_would_close_a_cycle_in_a_layer_is_named(self):
        # settings/ includes panel/, so panel/ may not include settings/.
        self.plant("panel/placement.h", '#include "settings/autostart.h"')
        self.assertEqual(check_layers.problems(self.src), [
            'src/panel/placement.h:1: #include "settings/autostart.h": panel/ (the rules) '
            "includes settings/ (the rules), which stands above it"])

    def test_a_windows_header_below_the_shell_is_named(self):
        self.plant("switching/switching.cpp", "#include <windows.h>")
        self.assertEqual(check_layers.problems(self.src), [
            "src/switching/switching.cpp:1: #include <windows.h>: "
            "a Windows header below the Win32 shell"])

    def test_a_folder_in_no_layer_is_named(self):
        (self.src / "extra").mkdir()
        (self.src / "extra" / "x.h").write_text('#include "domain/texts.h"\n', encoding="utf-8")
        self.assertEqual(check_layers.problems(self.src), [
            "src/extra/x.h:1: #include \"domain/texts.h\": folder 'extra' is in no layer"])


if __name__ == "__main__":
    unittest.main()
