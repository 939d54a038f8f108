"""End-to-end test harness: the real selvix.exe and the switch simulator
(ftd2xx.dll) under Wine on a private Xvfb display.

One Session per test run (shared by every test class and file): an Xvfb
display, a fresh Wine prefix under build/e2e/ with its wineserver kept
running, torn down at the end. Tests derive from E2ETestCase, which gives each
test a fresh program folder, a fresh simulator log, a reset registry and no
selvix.exe left running, and which leaves a screenshot and the logs under
build/e2e/artifacts/<test id>/ when the test fails.

The program is seen and driven from outside through probe.exe
(tools/e2e_probe), run under the same prefix.

Python 3 standard library only.
"""

import atexit
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
E2E_BUILD = ROOT / "build" / "e2e"
ARTIFACTS = E2E_BUILD / "artifacts"

TITLE = "Przełącznik Video V1.0"
SETTINGS_KEY = r"Software\TAVERON\selvix"
RUN_KEY = r"Software\Microsoft\Windows\CurrentVersion\Run"
AEDEBUG_KEYS = (
    r"Software\Microsoft\Windows NT\CurrentVersion\AeDebug",
    r"Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug",
)
# Wine's own fonts, which this Wine does not load from its data folder by
# itself: without them the title bars lack Marlett's button glyphs and the
# window's "MS Sans Serif" falls back to another face.
WINE_FONTS = Path("/usr/share/wine/fonts")
# E2ETestCase.start's default ftd2xx.dll: the switch simulator of the build.
SIMULATOR = object()

# Menu command ids of the main window.
CMD_START_WITH_WINDOWS = 101      # StartzWin
CMD_START_WITH_WINDOWS_AUTO = 102  # StartzWinAuto
CMD_DISCONNECT_A = 201            # RozA
CMD_DISCONNECT_B = 202            # RozB
CMD_BLANKING = 203                # wyg
CMD_TOGETHER = 204                # razem
CMD_SERVICE_TOOL = 301            # ProgramEEPRMa1 ("MProg")
CHECKED_COMMANDS = (101, 102, 201, 202, 203, 204)

# Picture controls: PICTURES[channel][input] = (unlit id, lit id). The unlit
# picture lies on top; an input shows lit when its unlit picture is hidden.
PICTURES = {
    "A": {1: (1012, 1021), 2: (1010, 1022), 3: (1011, 1024), 4: (1009, 1023)},
    "B": {1: (1020, 1001), 2: (1018, 1002), 3: (1019, 1003), 4: (1017, 1004)},
}
PICTURE_IDS = frozenset(i for ch in PICTURES.values() for pair in ch.values() for i in pair)

# Standard dialog button ids, and the names press() accepts for them (the
# button texts depend on the prefix's locale: English "&Yes", Polish "&Tak").
IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO = 1, 2, 3, 4, 5, 6, 7
_BUTTON_NAMES = {
    "ok": IDOK, "idok": IDOK,
    "cancel": IDCANCEL, "anuluj": IDCANCEL, "idcancel": IDCANCEL,
    "yes": IDYES, "tak": IDYES, "idyes": IDYES,
    "no": IDNO, "nie": IDNO, "idno": IDNO,
}

PROBE_TIMEOUT = 30        # one probe.exe run
DEFAULT_WAIT = 15         # waiting for a box, a window, an exit
WINEBOOT_TIMEOUT = 240


class HarnessError(Exception):
    """The test machinery itself failed (not the program under test)."""


# --- configuration ----------------------------------------------------------


@dataclass
class Config:
    loader: str
    arch: str
    build_dir: Path

    @property
    def wineserver(self):
        folder = Path(self.loader).parent
        for name in ("wineserver64", "wineserver32", "wineserver") if self.arch == "win64" else (
                "wineserver32", "wineserver64", "wineserver"):
            if (folder / name).exists():
                return str(folder / name)
        return "wineserver"

    @property
    def selvix_exe(self):
        return self.build_dir / "selvix.exe"

    @property
    def simulator_dll(self):
        return self.build_dir / "tools" / "ftd2xx_sim" / "ftd2xx.dll"

    @property
    def probe_exe(self):
        return self.build_dir / "tools" / "e2e_probe" / "probe.exe"

    @property
    def hook_dll(self):
        return self.build_dir / "tools" / "e2e_probe" / "probe_hook.dll"

    @property
    def stand_in_exe(self):
        return self.build_dir / "tools" / "stand_in" / "stand_in.exe"


def load_config():
    """SELVIX_WINE_LOADER / SELVIX_WINE_ARCH / SELVIX_BUILD_DIR from the
    environment, or from scripts/wine-env.sh when they are not set."""
    names = ("SELVIX_WINE_LOADER", "SELVIX_WINE_ARCH", "SELVIX_BUILD_DIR")
    values = {name: os.environ.get(name) for name in names}
    if not all(values.values()):
        out = subprocess.run(
            ["bash", "-c", 'source "$0" >/dev/null 2>&1 && env -0', str(ROOT / "scripts" / "wine-env.sh")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60, check=True).stdout
        detected = dict(item.split("=", 1) for item in out.decode().split("\0") if "=" in item)
        for name in names:
            values[name] = values[name] or detected.get(name)
    missing = [name for name in names if not values[name]]
    if missing:
        raise HarnessError("cannot tell which Wine to use: %s not set" % ", ".join(missing))
    return Config(values["SELVIX_WINE_LOADER"], values["SELVIX_WINE_ARCH"],
                  Path(values["SELVIX_BUILD_DIR"]))


def windows_path(path):
    """The Windows name of a Unix path, through Wine's Z: drive."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def split_command_line(command_line):
    """A Windows command line split into its words the way CommandLineToArgvW
    and the C run time do: the program's name first (up to the next quote
    when it starts with one, else up to white space), then the arguments
    (white space separates, double quotes group and are dropped, 2n
    backslashes before a quote stand for n, 2n+1 for n and a literal quote)."""
    words = []
    i, n = 0, len(command_line)
    if command_line.startswith('"'):
        end = command_line.find('"', 1)
        end = n if end < 0 else end
        words.append(command_line[1:end])
        i = end + 1
    else:
        while i < n and command_line[i] not in " \t":
            i += 1
        words.append(command_line[:i])
    while True:
        while i < n and command_line[i] in " \t":
            i += 1
        if i >= n:
            return words
        word, quoted = [], False
        while i < n and (quoted or command_line[i] not in " \t"):
            c = command_line[i]
            if c == "\\":
                j = i
                while j < n and command_line[j] == "\\":
                    j += 1
                count = j - i
                if j < n and command_line[j] == '"':
                    word.append("\\" * (count // 2))
                    if count % 2:
                        word.append('"')
                        j += 1
                    i = j
                else:
                    word.append("\\" * count)
                    i = j
            elif c == '"':
                if quoted and i + 1 < n and command_line[i + 1] == '"':
                    word.append('"')
                    i += 2
                    continue
                quoted = not quoted
                i += 1
            else:
                word.append(c)
                i += 1
        words.append("".join(word))


@dataclass(frozen=True)
class StandInRun:
    """One start of the stand-in for the vendor's programs, as it logged it."""
    path: str            # its own path (GetModuleFileName)
    command_line: str    # its whole command line (GetCommandLine)

    @property
    def words(self):
        """The command line split into words (the program's name first)."""
        return split_command_line(self.command_line)

    @property
    def arguments(self):
        """What follows the program's name on the command line, as it is."""
        line = self.command_line
        if line.startswith('"'):
            end = line.find('"', 1)
            rest = line[end + 1:] if end >= 0 else ""
        else:
            m = re.match(r"[^ \t]*", line)
            rest = line[m.end():]
        return rest.lstrip(" \t")


def read_stand_in_log(path):
    """[StandInRun] from a SELVIX_STANDIN_LOG file (empty when there is none)."""
    path = Path(path)
    if not path.exists():
        return []
    runs = []
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line:
            own, _tab, command_line = line.partition("\t")
            runs.append(StandInRun(own, command_line))
    return runs


# --- values seen through the probe ------------------------------------------


@dataclass(frozen=True)
class Rect:
    left: int
    top: int
    right: int
    bottom: int

    @classmethod
    def of(cls, d):
        return cls(d["left"], d["top"], d["right"], d["bottom"])

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def center(self):
        return ((self.left + self.right) // 2, (self.top + self.bottom) // 2)


@dataclass(frozen=True)
class Control:
    hwnd: int
    id: int
    cls: str
    text: str
    style: int
    visible: bool
    rect: Rect

    @property
    def is_group_box(self):
        return self.cls.lower() == "button" and (self.style & 0xF) == 7  # BS_GROUPBOX


@dataclass(frozen=True)
class WindowState:
    """The main window (class TForm1) of one process, as seen from outside."""
    hwnd: int
    pid: int
    caption: str
    visible: bool
    minimized: bool
    rect: Rect
    client: Rect
    controls: tuple

    @classmethod
    def of(cls, d):
        controls = tuple(Control(c["hwnd"], c["id"], c["class"], c["text"], c["style"],
                                 c["visible"], Rect.of(c["rect"])) for c in d["controls"])
        return cls(d["hwnd"], d["pid"], d["caption"], d["visible"], d["minimized"],
                   Rect.of(d["rect"]), Rect.of(d["client"]), controls)

    @property
    def groups(self):
        """The group boxes, left to right: [(caption, Rect)]."""
        boxes = [c for c in self.controls if c.is_group_box]
        return [(c.text, c.rect) for c in sorted(boxes, key=lambda c: c.rect.left)]

    @property
    def pictures(self):
        """{control id: Control} for the sixteen input pictures."""
        return {c.id: c for c in self.controls if c.id in PICTURE_IDS}

    def picture_visible(self, picture_id):
        return self.pictures[picture_id].visible

    def lit(self, channel):
        """The inputs of `channel` ("A" or "B") shown lit, sorted."""
        pictures = self.pictures
        return sorted(n for n, (unlit, _lit) in PICTURES[channel].items()
                      if unlit in pictures and not pictures[unlit].visible)

    def visible_pictures(self):
        return {i: c.visible for i, c in self.pictures.items()}

    def __repr__(self):
        return "WindowState(pid=%d, visible=%s, rect=%s, groups=%s, lit A=%s, lit B=%s)" % (
            self.pid, self.visible,
            (self.rect.left, self.rect.top, self.rect.right, self.rect.bottom),
            [text for text, _rect in self.groups], self.lit("A"), self.lit("B"))


@dataclass
class Box:
    """A visible message box (#32770)."""
    hwnd: int
    pid: int
    caption: str
    text: str
    icon: bool
    buttons: list          # button texts as shown ("OK", "&Yes", ...)
    button_ids: list
    rect: Rect
    _app: object = field(default=None, repr=False, compare=False)

    @classmethod
    def of(cls, d, app=None):
        text = d["text"] if d["text"] is not None else ""
        return cls(d["hwnd"], d["pid"], d["caption"], text, d["icon"],
                   [b["text"] for b in d["buttons"]], [b["id"] for b in d["buttons"]],
                   Rect.of(d["rect"]), app)

    @property
    def text_lf(self):
        """The text with Windows line breaks as plain \\n."""
        return self.text.replace("\r\n", "\n")

    @property
    def button_labels(self):
        """Button texts without the & of their accelerators."""
        return [re.sub(r"&(.)", r"\1", t) for t in self.buttons]

    def style(self):
        """{"icon": kind, "default_id": id} of the box while it is shown. The
        icon is told by its pixels on the screen: "error", "question",
        "warning", "information", "application", "none", or "unknown" when
        the pictures match none of the system's icons; default_id is the
        default button's id (-1 for none)."""
        probe = self._app.session.probe if self._app else session().probe
        answer = probe.run("box-style", str(self.hwnd))
        return {"icon": answer["icon"], "default_id": answer["default_id"]}

    def press(self, which="OK", timeout=DEFAULT_WAIT):
        """Clicks a button (BM_CLICK): by a standard name or id ("OK", "Yes",
        "Tak", "No", "Nie", "IDYES", 6, ...) or by its exact text. Waits until
        the box is gone."""
        if isinstance(which, int):
            target = "#%d" % which
        elif which.lower() in _BUTTON_NAMES:
            target = "#%d" % _BUTTON_NAMES[which.lower()]
        else:
            target = which
        probe = self._app.session.probe if self._app else session().probe
        probe.run("press", str(self.hwnd), target)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = probe.run("boxes", "--pid", str(self.pid))["boxes"]
            if all(b["hwnd"] != self.hwnd for b in boxes):
                return
            time.sleep(0.05)
        raise AssertionError("box %r still shown %ss after pressing %r" % (self.text, timeout, which))


class Menu:
    """The main window's menu as read inside the program by the hook DLL."""

    def __init__(self, tree):
        self.tree = tree
        self.items = {}
        self._walk(tree.get("items", []))

    def _walk(self, items):
        for item in items:
            if not item["separator"]:
                self.items.setdefault(item["id"], item)
            self._walk(item.get("items", []))

    def checked(self, command_id):
        return self.items[command_id]["checked"]

    def text(self, command_id):
        return self.items[command_id]["text"]

    @property
    def checks(self):
        """{command id: checked} for the six items that carry a check mark."""
        return {i: self.items[i]["checked"] for i in CHECKED_COMMANDS if i in self.items}

    @property
    def top_level(self):
        return [item["text"] for item in self.tree.get("items", [])]


# --- the simulator's log ------------------------------------------------------


@dataclass(frozen=True)
class LogEntry:
    ms: int
    pid: int
    call: str          # "FT_OpenEx", ..., "state", "sim"
    args: dict         # e.g. {"description": "selvix", "flags": "2"}; "text" for other lines
    status: object     # int for driver calls, None otherwise
    line: str


_LINE = re.compile(r"^(\d+) (\d+) (.*)$")
_CALL = re.compile(r"^(FT_\w+)(.*?)(?: -> (-?\d+))?$")
_ARG = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S*)')


def _unquote(value):
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        body = value[1:-1]
        return re.sub(r'\\x([0-9A-Fa-f]{2})|\\(.)',
                      lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), body)
    return value


def parse_log_line(line):
    m = _LINE.match(line)
    if not m:
        return None
    ms, pid, rest = int(m.group(1)), int(m.group(2)), m.group(3)
    c = _CALL.match(rest)
    if c:
        args = {k: _unquote(v) for k, v in _ARG.findall(c.group(2))}
        status = int(c.group(3)) if c.group(3) is not None else None
        return LogEntry(ms, pid, c.group(1), args, status, line)
    word = rest.split(" ", 1)
    return LogEntry(ms, pid, word[0], {"text": word[1] if len(word) > 1 else ""}, None, line)


class SimLog:
    """The simulator's log of one test, parsed."""

    def __init__(self, path):
        self.path = Path(path)
        self.entries = []
        if self.path.exists():
            for line in self.path.read_text(encoding="utf-8", errors="replace").splitlines():
                entry = parse_log_line(line)
                if entry is not None:
                    self.entries.append(entry)

    @property
    def exists(self):
        return self.path.exists()

    def of(self, pid=None):
        return [e for e in self.entries if pid is None or e.pid == pid]

    def driver_calls(self, pid=None):
        return [e for e in self.of(pid) if e.call.startswith("FT_")]

    def calls(self, pid=None):
        """Names of the driver calls, in order."""
        return [e.call for e in self.driver_calls(pid)]

    def calls_named(self, name, pid=None):
        return [e for e in self.driver_calls(pid) if e.call == name]

    def writes(self, pid=None):
        """[(ms, byte)] of the successful FT_Write calls, one per byte."""
        out = []
        for e in self.calls_named("FT_Write", pid):
            if e.status == 0:
                out.extend((e.ms, int(b, 16)) for b in e.args.get("bytes", "").split())
        return out

    def write_bytes(self, pid=None):
        return [b for _ms, b in self.writes(pid)]

    def pids(self):
        return {e.pid for e in self.entries}

    def sim_errors(self):
        return [e for e in self.entries if e.call == "sim"]

    def text(self):
        return "\n".join(e.line for e in self.entries)


# --- the probe ------------------------------------------------------------------


class ProbeError(HarnessError):
    pass


class Probe:
    def __init__(self, session):
        self.session = session

    def run(self, *args, timeout=PROBE_TIMEOUT, check=True, env=None):
        """Runs probe.exe with `args`; returns its JSON answer as a dict.
        Safe to call from several threads at once. env: more environment
        variables for the probe (and what it starts)."""
        cmd = [self.session.config.loader, str(self.session.config.probe_exe)] + [str(a) for a in args]
        shown = " ".join(map(str, args))
        with tempfile.TemporaryFile(dir=self.session.work) as out, \
                tempfile.TemporaryFile(dir=self.session.work) as err:
            try:
                subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               env=self.session.wine_env(env), timeout=timeout)
            except subprocess.TimeoutExpired:
                raise ProbeError("probe %s: no answer within %ss" % (shown, timeout))
            out.seek(0)
            text = out.read().decode("utf-8")
            err.seek(0)
            errors = err.read()[-2000:]
        try:
            answer = json.loads(text.strip().splitlines()[-1]) if text.strip() else None
        except ValueError:
            answer = None
        if answer is None:
            raise ProbeError("probe %s: no JSON answer: %r %r" % (shown, text, errors))
        if check and not answer.get("ok"):
            raise ProbeError("probe %s: %s" % (shown, answer.get("error")))
        return answer

    # Registry -------------------------------------------------------------

    def reg_get(self, root, key, name):
        """(type, data) of a value, or None when it (or its key) is missing.
        REG_DWORD data is the unsigned 32-bit number; see as_signed()."""
        answer = self.run("reg-get", root, key, name)
        if not answer["exists"]:
            return None
        return answer["type"], answer["data"]

    def reg_list(self, root, key):
        """{name: (type, data)} of a key's values, or None when the key is missing."""
        answer = self.run("reg-list", root, key)
        if not answer["key_exists"]:
            return None
        return {v["name"]: (v["type"], v["data"]) for v in answer["values"]}

    def reg_key_exists(self, root, key):
        return self.run("reg-list", root, key)["key_exists"]

    def reg_set(self, root, key, name, kind, data):
        """kind: "dword" (int, negative allowed), "sz" (str) or "binary" (bytes or hex str)."""
        if kind == "binary" and isinstance(data, (bytes, bytearray)):
            data = data.hex()
        self.run("reg-set", root, key, name, kind, data)

    def reg_delete_key(self, root, key):
        return self.run("reg-delete-key", root, key)["existed"]

    def reg_delete_value(self, root, key, name):
        return self.run("reg-delete-value", root, key, name)["existed"]

    # Processes ------------------------------------------------------------

    def selvix_pids(self):
        return set(self.run("ps")["selvix_pids"])

    def kill_selvix(self):
        return self.run("kill-selvix")

    # Files and folders -----------------------------------------------------

    def folders(self):
        """{"windows", "system", "desktop"}: the folders as a program sees them."""
        answer = self.run("folders")
        return {name: answer[name] for name in ("windows", "system", "desktop")}

    def file_attributes(self, path):
        """A file's attributes (GetFileAttributes of a Windows path), or None
        when it is missing."""
        answer = self.run("file-attrs", path)
        return answer["attributes"] if answer["exists"] else None

    def set_file_attributes(self, path, attributes):
        """SetFileAttributes from inside Windows; returns the attributes after it."""
        return self.run("set-file-attrs", path, attributes)["attributes"]


def as_signed(value):
    """A REG_DWORD read back as the program reads it: signed 32-bit."""
    return value - (1 << 32) if value >= (1 << 31) else value


# --- the session ------------------------------------------------------------------


class Session:
    """Xvfb display + private Wine prefix with a kept-running wineserver."""

    def __init__(self, config):
        self.config = config
        self.work = E2E_BUILD / ("run-%d" % os.getpid())
        self.prefix = self.work / "prefix"
        self.display = None
        self.xvfb = None
        self.probe = Probe(self)
        self._env = None
        self.started = False

    # Environment for every Wine process of the session.
    def wine_env(self, extra=None):
        if self._env is None:
            env = {k: v for k, v in os.environ.items() if not k.startswith("SELVIX_SIM_")}
            env.update({
                "WINEPREFIX": str(self.prefix),
                "WINEARCH": self.config.arch,
                "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
                "DISPLAY": self.display,
            })
            self._env = env
        env = dict(self._env)
        if extra:
            env.update(extra)
        return env

    def start(self):
        for path in (self.config.selvix_exe, self.config.simulator_dll, self.config.probe_exe,
                     self.config.hook_dll):
            if not path.exists():
                raise HarnessError("%s is missing: build the %s preset first" % (path, self.config.arch))
        self._remove_stale_runs()
        if ARTIFACTS.exists():
            shutil.rmtree(ARTIFACTS, ignore_errors=True)
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        shutil.rmtree(self.work, ignore_errors=True)
        self.prefix.mkdir(parents=True)
        (self.work / "owner.pid").write_text(str(os.getpid()))
        self.started = True
        try:
            self._start_xvfb()
            self._start_wine()
        except BaseException:
            self._save_session_logs()
            self.stop()
            raise

    def _remove_stale_runs(self):
        if not E2E_BUILD.exists():
            return
        for run in E2E_BUILD.glob("run-*"):
            try:
                pid = int((run / "owner.pid").read_text())
                os.kill(pid, 0)
                alive = True
            except (OSError, ValueError):
                alive = False
            if not alive:
                shutil.rmtree(run, ignore_errors=True)

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        with open(self.work / "xvfb.log", "wb") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_fd,),
                start_new_session=True)
        os.close(write_fd)
        data = b""
        deadline = time.monotonic() + 30
        try:
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or self.xvfb.poll() is not None:
                    raise HarnessError("Xvfb did not report a display (see %s)" % (self.work / "xvfb.log"))
                ready, _, _ = select.select([read_fd], [], [], left)
                if ready:
                    chunk = os.read(read_fd, 64)
                    if not chunk:
                        raise HarnessError("Xvfb closed -displayfd without a display")
                    data += chunk
        finally:
            os.close(read_fd)
        self.display = ":" + data.decode().strip()

    def _run_logged(self, cmd, name, timeout):
        with open(self.work / (name + ".log"), "ab") as log:
            return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                  env=self.wine_env(), timeout=timeout).returncode

    def _start_wine(self):
        # The server first, persistent, so that wineboot and everything after
        # it use this one and it stays up between the programs' runs.
        rc = self._run_logged([self.config.wineserver, "-p"], "wineserver", 60)
        if rc != 0:
            raise HarnessError("wineserver -p failed with %d" % rc)
        rc = self._run_logged([self.config.loader, "wineboot", "-i"], "wineboot", WINEBOOT_TIMEOUT)
        if rc != 0:
            raise HarnessError("wineboot -i failed with %d (see %s)" % (rc, self.work / "wineboot.log"))
        # Without a window manager, hiding a window that Wine leaves to the
        # window manager waits 2 s for a state change that never comes: let
        # Wine manage its windows itself.
        self.probe.reg_set("HKCU", r"Software\Wine\X11 Driver", "Managed", "sz", "N")
        # A crash must end the program, not open winedbg's dialog.
        for key in AEDEBUG_KEYS:
            self.probe.reg_delete_value("HKLM", key, "Debugger")
        if self.probe.reg_get("HKLM", AEDEBUG_KEYS[0], "Debugger") is not None:
            raise HarnessError("could not remove the AeDebug debugger")
        self.keep_user_folders_in_prefix()
        fonts = self.prefix / "drive_c" / "windows" / "Fonts"
        for font in WINE_FONTS.iterdir():
            shutil.copy2(font, fonts / font.name)

    def keep_user_folders_in_prefix(self):
        """Wine links the prefix user's Desktop, Documents, ... to folders of
        the Linux user's home. Each such link is replaced by an empty folder
        inside the prefix, so that a program that deletes from its desktop
        (uninstall mode) can never reach a real home folder."""
        prefix = self.prefix.resolve()
        for user in (self.prefix / "drive_c" / "users").iterdir():
            for entry in user.iterdir():
                if not entry.is_symlink():
                    continue
                target = entry.resolve()
                if target == prefix or prefix in target.parents:
                    continue
                entry.unlink()
                entry.mkdir()
        desktop = self.unix_path(self.probe.folders()["desktop"])
        if desktop.is_symlink() or prefix not in desktop.resolve().parents:
            raise HarnessError("the prefix user's desktop %s lies outside the prefix" % desktop)

    def unix_path(self, path):
        """The Unix path of a Windows path on the prefix's C: or Z: drive."""
        m = re.match(r"^([A-Za-z]):[\\/]?(.*)$", path)
        if not m:
            raise HarnessError("not a drive path: %r" % path)
        drive, rest = m.group(1).lower(), m.group(2)
        parts = [part for part in re.split(r"[\\/]+", rest) if part]
        if drive == "c":
            base = self.prefix / "drive_c"
        elif drive == "z":
            base = Path("/")
        else:
            raise HarnessError("no drive %s: in the prefix" % drive)
        # Wine finds names without regard to case; so does this.
        current = base
        for part in parts:
            exact = current / part
            if not exact.exists() and current.is_dir():
                for candidate in current.iterdir():
                    if candidate.name.lower() == part.lower():
                        exact = candidate
                        break
            current = exact
        return current

    def _save_session_logs(self):
        target = ARTIFACTS / "session"
        target.mkdir(parents=True, exist_ok=True)
        for name in ("xvfb.log", "wineserver.log", "wineboot.log"):
            if (self.work / name).exists():
                shutil.copy(self.work / name, target / name)

    def stop(self):
        if not self.started:
            return
        self.started = False
        if self.display is not None:
            try:
                subprocess.run([self.config.wineserver, "-k"], env=self.wine_env(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=60)
            except subprocess.TimeoutExpired:
                pass
            try:
                subprocess.run([self.config.wineserver, "-w"], env=self.wine_env(),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30)
            except subprocess.TimeoutExpired:
                pass
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(10)
            self.xvfb = None
        shutil.rmtree(self.work, ignore_errors=True)

    # Screen ---------------------------------------------------------------

    def screenshot(self, path, rect=None):
        """Saves the screen (or the part in `rect`) as PNG; True on success."""
        cmd = ["import", "-display", self.display, "-window", "root"]
        if rect is not None:
            left, top = max(rect.left, 0), max(rect.top, 0)
            width, height = rect.right - left, rect.bottom - top
            if width <= 0 or height <= 0:
                return False
            cmd += ["-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage"]
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        try:
            rc = subprocess.run(cmd + [str(path)], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=30).returncode
        except subprocess.TimeoutExpired:
            return False
        return rc == 0 and Path(path).exists()

    # Processes --------------------------------------------------------------

    def end_all_programs(self, timeout=DEFAULT_WAIT):
        """Terminates every selvix.exe and waits until none runs."""
        deadline = time.monotonic() + timeout
        while True:
            answer = self.probe.kill_selvix()
            if not answer["selvix_pids"]:
                return
            if time.monotonic() > deadline:
                raise HarnessError("selvix.exe still running: %s" % answer["selvix_pids"])
            time.sleep(0.1)


_SESSION = None
_SESSION_ERROR = None


def session():
    """The run's one session, started on first use."""
    global _SESSION, _SESSION_ERROR
    if _SESSION_ERROR is not None:
        raise HarnessError("the e2e session could not start: %s" % _SESSION_ERROR)
    if _SESSION is None:
        try:
            new = Session(load_config())
            new.start()
        except Exception as error:
            _SESSION_ERROR = error
            raise
        _SESSION = new
    return _SESSION


def shutdown():
    """Tears the session down (also registered with atexit)."""
    global _SESSION
    if _SESSION is not None:
        _SESSION.stop()
        _SESSION = None


atexit.register(shutdown)


# --- one run of the program ---------------------------------------------------------


@dataclass
class Observation:
    exit_code: int
    window_ever_visible: bool
    boxes: list     # every distinct box seen (Box)


class App:
    """One run of selvix.exe."""

    def __init__(self, session_, popen, folder, log_path, pids_before, args, out_path):
        self.session = session_
        self.popen = popen
        self.folder = folder
        self.log_path = log_path
        self.args = list(args)
        self.out_path = out_path
        self._pids_before = pids_before
        self._pid = None

    # Process ------------------------------------------------------------

    @property
    def running(self):
        return self.popen.poll() is None

    @property
    def exit_code(self):
        return self.popen.poll()

    def find_pid(self, timeout=DEFAULT_WAIT):
        """The program's Windows process id (as in the simulator's log and as
        owner of its windows); None if it ended before it could be seen."""
        if self._pid is not None:
            return self._pid
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            new = self.session.probe.selvix_pids() - self._pids_before
            if len(new) == 1:
                self._pid = new.pop()
                return self._pid
            if len(new) > 1:
                raise HarnessError("several new selvix.exe processes: %s" % sorted(new))
            if not self.running:
                return None
            time.sleep(0.05)
        raise AssertionError("selvix.exe (%s) did not appear within %ss" % (self.args, timeout))

    @property
    def pid(self):
        return self.find_pid()

    def wait_exit(self, timeout=DEFAULT_WAIT):
        """Waits for the end of the run; returns its exit code."""
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("selvix.exe %s still running after %ss" % (self.args, timeout))

    def kill(self):
        if self.running:
            self.popen.kill()
            try:
                self.popen.wait(10)
            except subprocess.TimeoutExpired:
                pass

    # Looking -------------------------------------------------------------

    def _pid_args(self):
        pid = self.pid
        if pid is None:
            raise AssertionError("selvix.exe %s has ended (exit code %s)" % (self.args, self.exit_code))
        return ["--pid", str(pid)]

    def boxes(self):
        pid = self.pid
        if pid is None:
            return []
        return [Box.of(b, self) for b in self.session.probe.run("boxes", "--pid", pid)["boxes"]]

    def wait_box(self, timeout=DEFAULT_WAIT):
        """The first message box the program shows (waits for it)."""
        deadline = time.monotonic() + timeout
        while True:
            pid = self.pid
            if pid is None:
                raise AssertionError("selvix.exe %s ended (exit code %s) without showing a box"
                                     % (self.args, self.exit_code))
            left = deadline - time.monotonic()
            chunk = int(max(0.0, min(left, 2.0)) * 1000)
            found = self.session.probe.run("boxes", "--pid", pid, "--wait", chunk)["boxes"]
            if found:
                return Box.of(found[0], self)
            if not self.running:
                raise AssertionError("selvix.exe %s ended (exit code %s) without showing a box"
                                     % (self.args, self.exit_code))
            if time.monotonic() >= deadline:
                raise AssertionError("no box from selvix.exe %s within %ss; window: %s"
                                     % (self.args, timeout, self.window()))

    def no_box_for(self, seconds):
        """Asserts that the program shows no box for `seconds` (or until it ends)."""
        deadline = time.monotonic() + seconds
        while True:
            pid = self.pid
            if pid is None:
                return
            left = deadline - time.monotonic()
            wait_ms = int(max(0.0, min(left, 2.0)) * 1000)
            found = self.session.probe.run("boxes", "--pid", pid, "--wait", wait_ms)["boxes"]
            if found:
                raise AssertionError("unexpected box: %r" % Box.of(found[0]))
            if time.monotonic() >= deadline or not self.running:
                return

    def window(self):
        """The program's main window, or None when it has none (any more)."""
        pid = self.pid
        if pid is None:
            return None
        windows = self.session.probe.run("window", "--pid", pid)["windows"]
        if not windows:
            return None
        return WindowState.of(windows[0])

    def wait_window(self, visible=True, timeout=DEFAULT_WAIT):
        """Waits until the main window exists and is (in)visible; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            state = self.window()
            if state is not None and state.visible == visible:
                return state
            if not self.running:
                raise AssertionError("selvix.exe %s ended (exit code %s) before its window was %s"
                                     % (self.args, self.exit_code, "shown" if visible else "hidden"))
            if time.monotonic() >= deadline:
                raise AssertionError("window not %s within %ss: %s; boxes: %s" % (
                    "visible" if visible else "hidden", timeout, state, self.boxes()))
            time.sleep(0.1)

    def wait_until(self, predicate, timeout=5.0, what="the expected window state"):
        """Waits until predicate(WindowState) holds; returns that state."""
        deadline = time.monotonic() + timeout
        while True:
            state = self.window()
            if state is not None and predicate(state):
                return state
            if time.monotonic() >= deadline:
                raise AssertionError("window did not reach %s within %ss: lit A %s, B %s; boxes %s" % (
                    what, timeout, state.lit("A") if state else None,
                    state.lit("B") if state else None, self.boxes()))
            time.sleep(0.05)

    def observe_until_exit(self, timeout=DEFAULT_WAIT):
        """Watches the whole run (about every 0.1 s) until the process ends:
        whether any main window ever showed and which boxes appeared. Boxes
        are not answered, so a run that shows one ends by the time-out."""
        seen = {}
        ever_visible = False
        deadline = time.monotonic() + timeout
        while self.running:
            snap = self.session.probe.run("snapshot")
            known = self._pid
            for w in snap["windows"]:
                if known is None or w["pid"] == known:
                    ever_visible = ever_visible or w["visible"]
            for b in snap["boxes"]:
                if known is None or b["pid"] == known:
                    seen.setdefault(b["hwnd"], Box.of(b, self))
            if self._pid is None:
                new = set(snap["selvix_pids"]) - self._pids_before
                if len(new) == 1:
                    self._pid = new.pop()
            if time.monotonic() >= deadline:
                raise AssertionError("selvix.exe %s still running after %ss; boxes %s" % (
                    self.args, timeout, list(seen.values())))
            time.sleep(0.05)
        return Observation(self.popen.wait(), ever_visible, list(seen.values()))

    def menu(self):
        """The menu, read inside the program (probe_hook.dll)."""
        return Menu(self.session.probe.run("menu", *self._pid_args())["menu"])

    def screenshot(self, path):
        """The main window's part of the screen as PNG; True on success."""
        state = self.window()
        if state is None:
            return False
        return self.session.screenshot(path, state.rect)

    # Acting ----------------------------------------------------------------

    def click(self, picture_id):
        """A real left click (SendInput) at the centre of a control."""
        return self.session.probe.run("click", picture_id, *self._pid_args())

    def command(self, command_id):
        """Posts WM_COMMAND with a menu item's id to the main window."""
        self.session.probe.run("command", command_id, *self._pid_args())

    def close(self):
        """Posts WM_CLOSE to the main window."""
        self.session.probe.run("close", *self._pid_args())

    # Log --------------------------------------------------------------------

    @property
    def log(self):
        """The simulator's log, as far as written now (all processes)."""
        return SimLog(self.log_path)

    def wait_log(self, predicate, timeout=5.0, pid=None):
        """Waits until predicate(SimLog) holds; returns the log."""
        deadline = time.monotonic() + timeout
        while True:
            log = SimLog(self.log_path)
            if predicate(log):
                return log
            if time.monotonic() >= deadline:
                raise AssertionError("simulator log did not reach the expected state in %ss:\n%s"
                                     % (timeout, log.text()))
            time.sleep(0.05)


class LaunchedApp(App):
    """A run of selvix.exe that probe.exe started from a command line (see
    E2ETestCase.launch). The probe waits for it and ends with its exit code."""

    def answer(self):
        """The probe's JSON answer once it has ended (None before)."""
        if self.running:
            return None
        try:
            lines = self.out_path.read_text(encoding="utf-8", errors="replace").strip().splitlines()
            return json.loads(lines[-1]) if lines else None
        except ValueError:
            return None

    def _check_started(self):
        answer = self.answer()
        if answer is not None and not answer.get("ok"):
            raise HarnessError("probe launch %r: %s" % (self.args, answer.get("error")))
        return answer

    def find_pid(self, timeout=DEFAULT_WAIT):
        if self._pid is None and not self.running:
            answer = self._check_started()
            if answer is not None:
                self._pid = answer["pid"]
                return self._pid
        return super().find_pid(timeout)

    def wait_exit(self, timeout=DEFAULT_WAIT):
        code = super().wait_exit(timeout)
        self._check_started()
        return code

    def observe_until_exit(self, timeout=DEFAULT_WAIT):
        seen = super().observe_until_exit(timeout)
        self._check_started()
        return seen


# --- the test case ------------------------------------------------------------------


def _safe_name(text):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text)[:150]


class E2ETestCase(unittest.TestCase):
    """Base class of the end-to-end tests."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.session = session()
        cls.probe = cls.session.probe

    def setUp(self):
        self.apps = []
        self._case = 0
        self._new_folder(_safe_name(self.id()))
        self.session.end_all_programs()
        self.reset_registry()

    def _new_folder(self, name):
        self.test_dir = self.session.work / "tests" / name
        shutil.rmtree(self.test_dir, ignore_errors=True)
        self.app_dir = self.test_dir / "app"
        self.app_dir.mkdir(parents=True)
        self.log_path = self.test_dir / "sim.log"

    def reset_registry(self):
        self.probe.reg_delete_key("HKCU", SETTINGS_KEY)
        self.probe.reg_delete_value("HKLM", RUN_KEY, "selvix")

    def new_case(self, name):
        """For tables of cases inside one test: ends the programs and starts
        afresh (new folder and log, reset registry)."""
        self.end_programs()
        self._case += 1
        self._new_folder(_safe_name("%s.%d.%s" % (self.id(), self._case, name)))
        self.reset_registry()

    # Starting ---------------------------------------------------------------

    def start(self, args=(), device="selvix", fail=None, dll=SIMULATOR, env=None):
        """Starts selvix.exe from the test's program folder.

        device: what the simulated controller answers to ("selvix",
        "USB <-> Serial", or None/"none" for nothing attached); fail: the
        simulator's SELVIX_SIM_FAIL (e.g. "FT_Write:2"); dll: the file put
        beside the program as ftd2xx.dll (the simulator unless told), None for
        no ftd2xx.dll; env: more environment variables."""
        exe = self.app_dir / "selvix.exe"
        if not exe.exists():
            shutil.copy(self.session.config.selvix_exe, exe)
        placed = self.app_dir / "ftd2xx.dll"
        if dll is SIMULATOR:
            dll = self.session.config.simulator_dll
        if dll is None:
            placed.unlink(missing_ok=True)
        elif not placed.exists():
            shutil.copy(dll, placed)
        extra = {
            "SELVIX_SIM_DEVICE": "none" if device is None else device,
            "SELVIX_SIM_LOG": windows_path(self.log_path),
        }
        if fail:
            extra["SELVIX_SIM_FAIL"] = fail
        if env:
            extra.update(env)
        before = self.probe.selvix_pids()
        n = len(self.apps) + 1
        out_path = self.test_dir / ("selvix-%d.out" % n)
        with open(out_path, "wb") as out:
            popen = subprocess.Popen([self.session.config.loader, str(exe)] + list(args),
                                     cwd=str(self.app_dir), stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=subprocess.STDOUT,
                                     env=self.session.wine_env(extra))
        app = App(self.session, popen, self.app_dir, self.log_path, before, args, out_path)
        self.apps.append(app)
        app.find_pid()
        return app

    def use_app_folder(self, name):
        """Starts the program from the folder `name` (a relative path, blanks
        allowed) inside the test's folder from now on, until new_case()."""
        self.app_dir = self.test_dir / name
        self.app_dir.mkdir(parents=True, exist_ok=True)
        return self.app_dir

    def launch(self, command_line, cwd=None, device="selvix", env=None):
        """Starts a command line the way Windows starts a Run entry at logon
        (CreateProcess with no application name), in `cwd` (a Windows path;
        the system directory when None), with the simulator set up as for
        start(). The program must already be in its folder (start() puts it
        there). Returns a LaunchedApp."""
        extra = {
            "SELVIX_SIM_DEVICE": "none" if device is None else device,
            "SELVIX_SIM_LOG": windows_path(self.log_path),
        }
        if env:
            extra.update(env)
        if cwd is None:
            cwd = self.probe.folders()["system"]
        before = self.probe.selvix_pids()
        n = len(self.apps) + 1
        out_path = self.test_dir / ("launch-%d.out" % n)
        cmd = [self.session.config.loader, str(self.session.config.probe_exe), "launch",
               command_line, cwd]
        with open(out_path, "wb") as out:
            popen = subprocess.Popen(cmd, cwd=str(self.test_dir), stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=subprocess.DEVNULL,
                                     env=self.session.wine_env(extra))
        app = LaunchedApp(self.session, popen, self.app_dir, self.log_path, before,
                          [command_line], out_path)
        self.apps.append(app)
        app.find_pid()
        return app

    # The vendor's programs and files in the prefix ---------------------------

    @property
    def stand_in_log_path(self):
        """Where the stand-ins of this test (of the current case) log their starts."""
        return self.test_dir / "stand_in.log"

    def stand_in_env(self):
        """The environment that makes the stand-ins log into stand_in_log_path
        (pass as start(env=...); the programs the program starts inherit it)."""
        return {"SELVIX_STANDIN_LOG": windows_path(self.stand_in_log_path)}

    def stand_in_runs(self):
        """[StandInRun]: the stand-ins started so far in this test (case)."""
        return read_stand_in_log(self.stand_in_log_path)

    def wait_stand_in_runs(self, count, timeout=DEFAULT_WAIT):
        """Waits until `count` stand-in starts are logged; returns them all."""
        deadline = time.monotonic() + timeout
        while True:
            runs = self.stand_in_runs()
            if len(runs) >= count or time.monotonic() >= deadline:
                return runs
            time.sleep(0.05)

    def place_file(self, path, data=b""):
        """Puts a file at a Windows path of the prefix (C: drive); it is
        removed again when the test ends (or by remove_placed_files())."""
        target = self.session.unix_path(path)
        if not str(target.resolve()).startswith(str(self.session.prefix.resolve()) + os.sep):
            raise HarnessError("%s lies outside the prefix" % path)
        target.parent.mkdir(parents=True, exist_ok=True)
        if target.exists():
            os.chmod(target, 0o644)
        target.write_bytes(data)
        placed = getattr(self, "_placed_files", None)
        if placed is None:
            placed = self._placed_files = []
            self.addCleanup(self.remove_placed_files)
        if target not in placed:
            placed.append(target)
        return target

    def place_stand_in(self, path):
        """Puts the stand-in for the vendor's programs at a Windows path of
        the prefix, like place_file()."""
        return self.place_file(path, self.session.config.stand_in_exe.read_bytes())

    def remove_placed_files(self):
        """Removes what place_file() and place_stand_in() put in the prefix
        (whatever is still there)."""
        for target in getattr(self, "_placed_files", []):
            if target.exists() or target.is_symlink():
                os.chmod(target, 0o644)
                target.unlink()
        self._placed_files = []

    @property
    def log(self):
        """The simulator's log of this test (of the current case)."""
        return SimLog(self.log_path)

    def all_boxes(self):
        """Every visible message box on the screen, whatever its process."""
        return [Box.of(b) for b in self.probe.run("boxes")["boxes"]]

    # Registry -----------------------------------------------------------------

    def reg_get(self, root, key, name):
        return self.probe.reg_get(root, key, name)

    def reg_set(self, root, key, name, kind, data):
        self.probe.reg_set(root, key, name, kind, data)

    def reg_list(self, root, key):
        return self.probe.reg_list(root, key)

    def reg_delete_key(self, root, key):
        return self.probe.reg_delete_key(root, key)

    def reg_delete_value(self, root, key, name):
        return self.probe.reg_delete_value(root, key, name)

    # Ending --------------------------------------------------------------------

    def end_programs(self):
        self.session.end_all_programs()
        for app in self.apps:
            if app.running:
                try:
                    app.popen.wait(10)
                except subprocess.TimeoutExpired:
                    app.kill()
        self.apps = []

    def _failed(self):
        """Whether this test has failed so far (called from tearDown)."""
        outcome = getattr(self, "_outcome", None)
        if outcome is None:
            return False
        result = getattr(outcome, "result", None)
        if result is not None and hasattr(result, "failures"):
            # Python 3.11+: failures reach the result as they happen.
            problems = result.failures + result.errors
            return any(getattr(test, "test_case", test) is self for test, _text in problems)
        return any(exc is not None for _test, exc in getattr(outcome, "errors", []))

    def tearDown(self):
        try:
            if self._failed():
                self.save_artifacts()
        finally:
            self.end_programs()

    def save_artifacts(self):
        target = ARTIFACTS / _safe_name(self.id())
        target.mkdir(parents=True, exist_ok=True)
        try:
            self.session.screenshot(target / "screen.png")
            snap = self.probe.run("snapshot", check=False)
            (target / "snapshot.json").write_text(json.dumps(snap, indent=1, ensure_ascii=False),
                                                  encoding="utf-8")
            for w in snap.get("windows", []):
                if w["visible"]:
                    self.session.screenshot(target / ("window-%d.png" % w["pid"]), Rect.of(w["rect"]))
            settings = self.probe.run("reg-list", "HKCU", SETTINGS_KEY, check=False)
            (target / "settings.json").write_text(json.dumps(settings, indent=1, ensure_ascii=False),
                                                  encoding="utf-8")
        except Exception as error:  # keep what could be saved
            (target / "harness-error.txt").write_text(repr(error))
        base = _safe_name(self.id())
        for folder in (self.session.work / "tests").glob(base + "*"):
            if folder.name != base and not folder.name.startswith(base + "."):
                continue
            into = target if folder.name == base else target / folder.name[len(base) + 1:]
            into.mkdir(parents=True, exist_ok=True)
            for path in folder.glob("*"):
                if path.is_file():
                    shutil.copy(path, into / path.name)
