"""The base class of the end-to-end tests: the real selvix.exe and the switch
simulator (ftd2xx.dll) under Wine on a private Xvfb display.

Every test of a run shares one Wine session (wine_session.py) and its
long-lived probe (probe_client.py). E2ETestCase gives each test a fresh
program folder, a fresh simulator log and control file (self.switch pulls
and plugs the simulated switch's cable), a reset registry and no selvix.exe
left running, and leaves a screenshot and the logs under
build/e2e/artifacts/<test id>/ when the test fails.

The rest lives in modules of one job each, and what tests use of them can be
imported from here:
  expect.py         what the program is expected to show and send
  app.py            one run of the program (App), from its start to its end
  screen.py         its window, boxes and menu as read through the probe
  sim_log.py        the switch simulator's log
  sim_control.py    the switch simulator's control file: its cable, failures
  stand_in_log.py   the log of the stand-in for the vendor's programs

Python 3 standard library only.
"""

import atexit
import contextlib
import itertools
import json
import os
import re
import shutil
import subprocess
import time
import unittest

import app as app_module
from app import App, LaunchedProcess, Observation  # noqa: F401
from expect import (BLANKING_PAUSE_MS, CHECKED_COMMANDS, CMD_BLANKING, CMD_DISCONNECT_A,  # noqa: F401
                    CMD_DISCONNECT_B, CMD_HOTKEYS, CMD_REMOTE_CONTROL, CMD_SERVICE_TOOL, CMD_START_WITH_WINDOWS,
                    CMD_START_WITH_WINDOWS_AUTO, CMD_TOGETHER, CMD_TRAY, IDCANCEL, IDNO, IDOK, IDYES,
                    PICTURE_IDS, PICTURES, RUN_KEY, SETTINGS_KEY, STARTUP_APPROVED_RUN,
                    TITLE, control_byte, control_bytes, plain_message)
from probe_client import HarnessError, ProbeError, as_signed  # noqa: F401
from router_client import free_port
from screen import DEFAULT_WAIT, POLL_INTERVAL, Box, Menu, Rect, WindowState  # noqa: F401
from sim_control import Carried, SimSwitch  # noqa: F401
from shot import Shot  # noqa: F401
from sim_log import NO_RUN, SimLog, created_ms, parse_device_change  # noqa: F401
from stand_in_log import StandInRun, read_stand_in_log  # noqa: F401
from wine_session import ARTIFACTS, ROOT, session, shutdown, windows_path  # noqa: F401

# E2ETestCase.start's default ftd2xx.dll: the switch simulator of the build.
SIMULATOR = object()
# How long a check that nothing happens watches, unless told.
QUIET_SECONDS = 0.3

atexit.register(shutdown)


def _safe_name(text):
    return re.sub(r"[^A-Za-z0-9_.-]+", "_", text)[:150]


_TAGS = itertools.count(1)


def _new_tag():
    """A SELVIX_SIM_TAG no other start of any run of the tests has."""
    return "e2e-%d-%d-%d" % (os.getpid(), time.time_ns(), next(_TAGS))


def _simulator_env(log_path, device, tag, more=None):
    env = {
        "SELVIX_SIM_DEVICE": "none" if device is None else device,
        "SELVIX_SIM_LOG": windows_path(log_path),
        "SELVIX_SIM_TAG": tag,
    }
    env.update(more or {})
    return env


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
        self.end_programs()
        self.reset_registry()

    def _new_folder(self, name):
        self.test_dir = self.session.work / "tests" / name
        shutil.rmtree(self.test_dir, ignore_errors=True)
        self.app_dir = self.test_dir / "app"
        self.app_dir.mkdir(parents=True)
        self.log_path = self.test_dir / "sim.log"
        self.switch = SimSwitch(self.test_dir / "sim.control", self.log_path)

    def reset_registry(self):
        self.probe.reg_delete_key("HKCU", SETTINGS_KEY)
        self.probe.reg_delete_value("HKLM", RUN_KEY, "selvix")
        self.probe.reg_delete_value("HKLM", STARTUP_APPROVED_RUN, "selvix")

    def new_case(self, name):
        """For tables of cases inside one test: ends the programs and starts
        afresh (new folder and log, reset registry)."""
        self.end_programs()
        self._case += 1
        self._new_folder(_safe_name("%s.%d.%s" % (self.id(), self._case, name)))
        self.reset_registry()

    # Starting ---------------------------------------------------------------

    def start(self, args=(), device="selvix", fail=None, dll=SIMULATOR, env=None,
              streams_apart=False, minimised=False):
        """Starts selvix.exe from the test's program folder; returns its App.

        device: what the simulated controller answers to ("selvix",
        "USB <-> Serial", or None/"none" for nothing attached); fail: the
        simulator's SELVIX_SIM_FAIL (e.g. "FT_Write:2"); dll: the file put
        beside the program as ftd2xx.dll (the simulator unless told), None for
        no ftd2xx.dll; env: more environment variables; streams_apart: its
        standard output and error into files of their own (App.output());
        minimised: started as a shortcut set to "Minimised" starts it (Wine's
        start /min, which waits for the program's end)."""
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
        tag = _new_tag()
        extra = _simulator_env(self.log_path, device, tag, dict(env or {}, **(
            {"SELVIX_SIM_FAIL": fail} if fail else {})))
        before = self.probe.selvix_runs()
        out_path = self.test_dir / ("selvix-%d.out" % (len(self.apps) + 1))
        err_path = self.test_dir / ("selvix-%d.err" % (len(self.apps) + 1))
        with open(out_path, "wb") as out, open(err_path if streams_apart else os.devnull,
                                               "wb") as err:
            start = ["start", "/min", "/wait", "/unix"] if minimised else []
            popen = subprocess.Popen([self.session.config.loader] + start + [str(exe)] + list(args),
                                     cwd=str(self.app_dir), stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=err if streams_apart else subprocess.STDOUT,
                                     env=self.session.wine_env(extra))
        app = App(self.session, popen, self.log_path, before, args, tag=tag)
        if streams_apart:
            app.streams = (out_path, err_path)
        self.apps.append(app)
        app.find_pid()
        return app

    def start_server(self, env=None, **values):
        """Starts the program with the router-control server on at a free
        port, the settings given stored first (name: dword or str) and `env`
        as for start(); returns (app, port)."""
        port = free_port()
        self.reg_set("HKCU", SETTINGS_KEY, "Zdalne", "dword", 1)
        self.reg_set("HKCU", SETTINGS_KEY, "ZdalnyPort", "dword", port)
        for name, data in values.items():
            self.reg_set("HKCU", SETTINGS_KEY, name, "sz" if isinstance(data, str) else "dword",
                         data)
        app = self.start(env=env)
        app.wait_window()
        return app, port

    def use_app_folder(self, name):
        """Starts the program from the folder `name` (a relative path, blanks
        allowed) inside the test's folder from now on, until new_case()."""
        self.app_dir = self.test_dir / name
        self.app_dir.mkdir(parents=True, exist_ok=True)
        return self.app_dir

    def use_program_files_folder(self, name="selvix"):
        """Starts the program from the folder `name` below the prefix's
        Program Files from now on, until new_case(); the folder goes when the
        test ends. Only a copy there may start with Windows: under Wine every
        other folder is the user's own."""
        top = self.session.unix_path(r"C:\Program Files\selvix-e2e")
        self.app_dir = top / _safe_name(self.id()) / name
        shutil.rmtree(self.app_dir, ignore_errors=True)
        self.app_dir.mkdir(parents=True)
        self.addCleanup(shutil.rmtree, top, True)
        return self.app_dir

    def program_path(self):
        """The Windows path of the program in the test's program folder, as
        the program itself sees it (on C: inside the prefix, else on Z:)."""
        exe = (self.app_dir / "selvix.exe").resolve()
        drive_c = (self.session.prefix / "drive_c").resolve()
        if drive_c in exe.parents:
            return "C:\\" + str(exe.relative_to(drive_c)).replace("/", "\\")
        return windows_path(exe)

    def launch(self, command_line, cwd=None, device="selvix", env=None):
        """Starts a command line the way Windows starts a Run entry at logon
        (CreateProcess with no application name), in `cwd` (a Windows path;
        the system directory when None), with the simulator set up as for
        start(). The program must already be in its folder (start() puts it
        there). Returns its App."""
        if cwd is None:
            cwd = self.probe.folders()["system"]
        words = ["launch", command_line, cwd]
        tag = _new_tag()
        for name, value in _simulator_env(self.log_path, device, tag, env).items():
            words += ["--env", "%s=%s" % (name, value)]
        answer = self.probe.run(*words)
        app = App(self.session, LaunchedProcess(self.probe, answer["pid"]), self.log_path,
                  set(), [command_line], run=answer["run"], tag=tag)
        self.apps.append(app)
        return app

    # Waiting ----------------------------------------------------------------

    def wait_for(self, read, done, timeout=5.0):
        """Reads read() until done(value) holds or `timeout` seconds have
        passed; returns the last value read (the caller asserts on it)."""
        deadline = time.monotonic() + timeout
        while True:
            value = read()
            if done(value) or time.monotonic() >= deadline:
                return value
            time.sleep(POLL_INTERVAL)

    def assert_stays(self, holds, what, seconds=QUIET_SECONDS):
        """Asserts that holds() stays true for `seconds`: a check that nothing
        happens, the one kind of wait without a condition to end it, so keep
        `seconds` small."""
        deadline = time.monotonic() + seconds
        while True:
            self.assertTrue(holds(), what)
            if time.monotonic() >= deadline:
                return
            time.sleep(POLL_INTERVAL)

    def wait_bytes(self, app, expected, timeout=5.0):
        """Waits until the program has written len(expected) bytes; asserts
        they are `expected`; returns [(ms, byte)]."""
        try:
            app.wait_log(lambda log: len(log.write_bytes(app.run)) >= len(expected), timeout)
        except AssertionError:
            pass
        writes = self.log.writes(app.run)
        self.assertEqual(["%02X" % b for _ms, b in writes], ["%02X" % b for b in expected])
        return writes

    def assert_paused(self, writes, first, what):
        """The write at index `first` of [(ms, byte)] is followed by the next
        one after the blanking pause at least (by the simulator's time
        stamps), and after one pause only."""
        gap = writes[first + 1][0] - writes[first][0]
        self.assertGreaterEqual(gap, BLANKING_PAUSE_MS, "%s: pause between the blanking "
                                "write and the final write" % what)
        self.assertLess(gap, 3 * BLANKING_PAUSE_MS, "%s: one pause, not more" % what)

    @contextlib.contextmanager
    def step(self, name):
        """Names the step of a sequence in its failure."""
        try:
            yield
        except AssertionError as error:
            raise AssertionError("step %r: %s" % (name, error)) from error

    # Screenshots ------------------------------------------------------------

    def take_shot(self, app, name):
        """A screenshot of the window, saved as `name` in the test's folder:
        (window state, Shot, path)."""
        state = app.window()
        path = self.test_dir / name
        self.assertTrue(app.screenshot(path), "screenshot %s" % name)
        return state, Shot(path, state.rect), path

    def wait_shot(self, app, name, check, timeout=5.0):
        """Screenshots of the window until check(state, shot) passes (the
        window may still be painting) or `timeout` seconds have passed, when
        the check's failure is raised; returns (state, shot, path)."""
        deadline = time.monotonic() + timeout
        while True:
            state, shot, path = self.take_shot(app, name)
            try:
                check(state, shot)
                return state, shot, path
            except AssertionError:
                if time.monotonic() >= deadline:
                    raise

    # What is seen ---------------------------------------------------------------

    @property
    def log(self):
        """The simulator's log of this test (of the current case)."""
        return SimLog(self.log_path)

    def all_boxes(self):
        """Every visible message box on the screen, whatever its process."""
        return [Box.of(b, self.probe) for b in self.probe.run("boxes")["boxes"]]

    def assert_plain_message(self, box, text):
        """The box is a plain message: the program's title, `text`, one OK
        button, no icon."""
        self.assertEqual(box.plain_view(), plain_message(text))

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
        return self.wait_for(self.stand_in_runs, lambda runs: len(runs) >= count, timeout)

    def place_file(self, path, data=b""):
        """Puts a file at a Windows path of the prefix (C: drive); it is
        removed again when the test ends (or by remove_placed_files()), and a
        file it replaced (one of Wine's own programs) is put back."""
        target = self.session.unix_path(path)
        if not str(target.resolve()).startswith(str(self.session.prefix.resolve()) + os.sep):
            raise HarnessError("%s lies outside the prefix" % path)
        placed = getattr(self, "_placed_files", None)
        if placed is None:
            placed = self._placed_files = {}
            self.addCleanup(self.remove_placed_files)
        if target not in placed:
            placed[target] = target.read_bytes() if target.is_file() else None
        target.parent.mkdir(parents=True, exist_ok=True)
        # Unlinked first: a program file of the prefix is a hard link to the
        # template's (wine_session.py).
        if target.exists() or target.is_symlink():
            os.chmod(target, 0o644)
            target.unlink()
        target.write_bytes(data)
        return target

    def place_stand_in(self, path):
        """Puts the stand-in for the vendor's programs at a Windows path of
        the prefix, like place_file()."""
        return self.place_file(path, self.session.config.stand_in_exe.read_bytes())

    def remove_placed_files(self):
        """Removes what place_file() and place_stand_in() put in the prefix
        (whatever is still there), putting back the files they replaced."""
        for target, original in getattr(self, "_placed_files", {}).items():
            if target.exists() or target.is_symlink():
                os.chmod(target, 0o644)
                target.unlink()
            if original is not None:
                target.write_bytes(original)
        self._placed_files = {}

    def use_dnssd_stand_in(self):
        """Puts the stand-in for the system's DNS-SD responder
        (tools/dnssd_stand_in) in the prefix's system folder as dnsapi.dll,
        Wine's own file put back when the test ends. A start() with
        env=dnssd_env() then loads it."""
        target = self.session.unix_path(self.probe.folders()["system"] + "\\dnsapi.dll")
        original = target.read_bytes()

        def put_back():
            target.unlink()  # the stand-in; Wine's file may be shared with the template
            target.write_bytes(original)

        target.unlink()
        target.write_bytes(self.session.config.dnssd_stand_in_dll.read_bytes())
        self.addCleanup(put_back)

    def dnssd_env(self):
        """The environment that makes a start() load the DNS-SD stand-in put
        in place by use_dnssd_stand_in() (a native override for that process
        alone) and log into dnssd_log_path."""
        overrides = self.session.wine_env()["WINEDLLOVERRIDES"]
        return {"WINEDLLOVERRIDES": overrides + ";dnsapi=n",
                "SELVIX_DNSSD_LOG": windows_path(self.dnssd_log_path)}

    @property
    def dnssd_log_path(self):
        """Where the DNS-SD stand-in of this test (of the current case) logs."""
        return self.test_dir / "dnssd.log"

    def dnssd_log(self):
        """The stand-in's lines, each as a list of its tab-separated fields:
        ["register", instance, host, port, "key=value", ...],
        ["deregister", instance], ["cancel"]."""
        try:
            text = self.dnssd_log_path.read_text(encoding="utf-8")
        except FileNotFoundError:
            return []
        return [line.split("\t") for line in text.splitlines()]

    def wait_dnssd_log(self, count, timeout=DEFAULT_WAIT):
        """Waits until the stand-in has logged `count` lines; returns them all."""
        return self.wait_for(self.dnssd_log, lambda lines: len(lines) >= count, timeout)

    @contextlib.contextmanager
    def holding(self, name, kind):
        """While the block runs, the probe holds a named object `name`: kind
        "denied-mutex" (a mutex no other process may open, as one created
        under another token), "event" (another type under that name),
        "section" (a file mapping of zeros the program may open too) or
        "file" (`name` an existing file's Windows path, held open so that
        nobody may write it, as while a copy of a program runs from it)."""
        self.probe.run("hold-object", name, kind)
        try:
            yield
        finally:
            self.probe.run("release-object", name)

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

    def stored(self):
        """{value name: (registry type, data)} of the settings key, REG_DWORD
        data signed; None when there is no key."""
        values = self.reg_list("HKCU", SETTINGS_KEY)
        if values is None:
            return None
        return {name: (kind, as_signed(data) if kind == "dword" else data)
                for name, (kind, data) in values.items()}

    # Ending --------------------------------------------------------------------

    def end_programs(self):
        """Terminates every selvix.exe and waits for the test's runs to end."""
        app_module.end_all_programs(self.probe)
        for app in self.apps:
            if app.running:
                try:
                    app.process.wait(10)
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
