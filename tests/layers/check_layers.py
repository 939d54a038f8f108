#!/usr/bin/env python3
"""Checks that the folders of src/ are layers.

    python3 tests/layers/check_layers.py [SRC]

Reads every #include of the sources under SRC (src/ by default), maps each to
the folder it names, and fails, naming the include, where a folder includes
one that stands above it, and where a file below the Win32 shell includes a
Windows header. The folders stand in one order, bottom to top, so an include
that would close a cycle between folders always runs upward somewhere and
is named there. Exit code 0 when all is well.
"""

import re
import sys
from pathlib import Path

# Bottom to top, and within a layer its folders bottom to top: a folder may
# include only the folders listed before it.
LAYERS = [
    ("the vocabulary", ["domain"]),
    ("the ports", ["ports"]),
    ("the rules", ["link", "switching", "panel", "settings", "remote"]),
    ("the application flow", ["app"]),
    ("the Win32 shell", ["win32"]),
]
ORDER = [folder for _, folders in LAYERS for folder in folders]
RANK = {folder: rank for rank, folder in enumerate(ORDER)}
LAYER_OF = {folder: layer for layer, folders in LAYERS for folder in folders}
SHELL = "win32"
SOURCE_SUFFIXES = {".h", ".cpp", ".rc", ".in"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
WINDOWS_HEADERS = re.compile(r"^(windows|winuser|winbase|commctrl|uxtheme|vssym32|shlobj|"
                             r"shellapi|objbase|oleacc|dbt|winreg)\.h$", re.IGNORECASE)


class Include:
    def __init__(self, path, line, text, target):
        self.path, self.line, self.text, self.target = path, line, text, target

    def __str__(self):
        return "%s:%d: %s" % (self.path, self.line, self.text)


def folder_of(src, path):
    return path.relative_to(src).parts[0]


def includes(src):
    """(source folder, Include) for every include between folders of src."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        folder = folder_of(src, path)
        for number, text in enumerate(path.read_text(encoding="utf-8-sig").splitlines(), 1):
            match = INCLUDE.match(text)
            if not match:
                continue
            kind, name = match.groups()
            rel = path.relative_to(src.parent)
            if kind == "<":
                yield folder, Include(rel, number, text.strip(), ("<system>", name))
                continue
            first = name.split("/")[0]
            target = first if "/" in name and (src / first).is_dir() else folder
            yield folder, Include(rel, number, text.strip(), (target, name))


def problems(src):
    found = []
    for folder, include in includes(src):
        target, name = include.target
        if target == "<system>":
            if folder != SHELL and WINDOWS_HEADERS.match(name.split("/")[-1]):
                found.append("%s: a Windows header below the Win32 shell" % include)
            continue
        if folder == target:
            continue
        strays = [end for end in (folder, target) if end not in RANK]
        for end in strays:
            found.append("%s: folder %r is in no layer" % (include, end))
        if not strays and RANK[target] > RANK[folder]:
            found.append("%s: %s/ (%s) includes %s/ (%s), which stands above it" % (
                include, folder, LAYER_OF[folder], target, LAYER_OF[target]))
    return found


def main(argv):
    src = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parents[2] / "src")
    found = problems(src.resolve())
    for problem in found:
        print(problem)
    if found:
        print("layers: %d include(s) break the layers" % len(found))
        return 1
    print("layers: every include of %s runs downward" % src)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
