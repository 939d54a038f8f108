"""A run of selvix.exe from its start to its end: its process, what it shows
(through the probe), what it is made to do, and the simulator's log of it."""

import subprocess
import time
from dataclasses import dataclass

from expect import PICTURE_CONTROLS
from probe_client import HarnessError, ProbeError
from screen import DEFAULT_WAIT, POLL_INTERVAL, Box, Menu, WindowState
from sim_log import NO_RUN, SimLog


def end_all_programs(probe, timeout=DEFAULT_WAIT):
    """Terminates every selvix.exe and waits until none runs."""
    deadline = time.monotonic() + timeout
    while True:
        answer = probe.run("kill-selvix")
        if not answer["selvix_pids"]:
            return
        if time.monotonic() > deadline:
            raise HarnessError("selvix.exe still running: %s" % answer["selvix_pids"])
        time.sleep(POLL_INTERVAL)


class LaunchedProcess:
    """A process the probe started (its `launch`), with the part of
    subprocess.Popen's interface that App uses."""

    def __init__(self, probe, pid):
        self.probe = probe
        self.pid = pid
        self.returncode = None

    def _ask(self, wait):
        answer = self.probe.run("process", self.pid, wait=wait)
        if not answer["running"]:
            self.returncode = answer["exit_code"]
        return self.returncode

    def poll(self):
        return self.returncode if self.returncode is not None else self._ask(0)

    def wait(self, timeout):
        if self.returncode is None and self._ask(timeout) is None:
            raise subprocess.TimeoutExpired("selvix.exe", timeout)
        return self.returncode

    def kill(self):
        """Ends it with every other selvix.exe."""
        end_all_programs(self.probe)


@dataclass
class Observation:
    exit_code: int
    window_ever_visible: bool
    boxes: list     # every distinct box seen (Box)


class App:
    """One run of selvix.exe in the session: `process` is its Unix process
    (Popen) or a LaunchedProcess; pid is its Windows process id once seen,
    run its "<pid> <created>" (sim_log.py), by which the simulator's log
    tells it from every other run, one with the same pid included; tag the
    SELVIX_SIM_TAG it was started with."""

    def __init__(self, session, process, log_path, runs_before, args, run=None, tag=None):
        self.session = session
        self.probe = session.probe
        self.process = process
        self.log_path = log_path
        self.args = list(args)
        self._runs_before = runs_before
        self.tag = tag
        self._run = None
        self._pid = None
        if run is not None:
            self._seen(run)
        self.streams = None  # (stdout path, stderr path) when started with them apart

    # Process ------------------------------------------------------------

    @property
    def running(self):
        return self.process.poll() is None

    @property
    def exit_code(self):
        return self.process.poll()

    def _seen(self, run):
        self._run = run
        self._pid = int(run.split(" ", 1)[0])

    def _new_runs(self, runs):
        """Runs started since this one was started; the only one is its own."""
        new = set(runs) - self._runs_before
        if len(new) > 1:
            raise HarnessError("several new selvix.exe processes: %s" % sorted(new))
        if new:
            self._seen(new.pop())

    def find_pid(self, timeout=DEFAULT_WAIT):
        """The program's Windows process id (as owner of its windows); None
        if it ended before it could be seen. A process started before it
        with the same id is not taken for it: runs are told apart by their
        creation times too."""
        if self._pid is not None:
            return self._pid
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self._new_runs(self.probe.selvix_runs())
            if self._pid is not None:
                return self._pid
            if not self.running:
                return None
            time.sleep(POLL_INTERVAL)
        raise AssertionError("selvix.exe (%s) did not appear within %ss" % (self.args, timeout))

    @property
    def pid(self):
        return self.find_pid()

    @property
    def run(self):
        """"<pid> <created>", the key of its lines in the simulator's log.
        A run that ended before the probe could see it is found by its tag
        line; one that wrote no line at all is NO_RUN (no line is its)."""
        self.find_pid()
        if self._run is None and self.tag is not None:
            # (Its pid stays unknown: another process may have it by now.)
            self._run = SimLog(self.log_path).run_tagged(self.tag)
        if self._run is None and not self.running:
            return NO_RUN
        return self._run

    def wait_exit(self, timeout=DEFAULT_WAIT):
        """Waits for the end of the run; returns its exit code."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("selvix.exe %s still running after %ss" % (self.args, timeout))

    def kill(self):
        if self.running:
            self.process.kill()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                pass

    def output(self):
        """(standard output, standard error) as written so far, as text
        with Windows line ends made plain (needs start(streams_apart=True))."""
        out_path, err_path = self.streams
        return tuple(path.read_bytes().decode("utf-8").replace("\r\n", "\n")
                     for path in (out_path, err_path))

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
        return [Box.of(b, self.probe) for b in self.probe.run("boxes", "--pid", pid)["boxes"]]

    def wait_box(self, timeout=DEFAULT_WAIT):
        """The first message box the program shows (waits for it)."""
        deadline = time.monotonic() + timeout
        while True:
            pid = self.pid
            if pid is None:
                raise AssertionError("selvix.exe %s ended (exit code %s) without showing a box"
                                     % (self.args, self.exit_code))
            left = deadline - time.monotonic()
            found = self.probe.run("boxes", "--pid", pid, wait=max(0.0, min(left, 1.0)))["boxes"]
            if found:
                return Box.of(found[0], self.probe)
            if not self.running:
                raise AssertionError("selvix.exe %s ended (exit code %s) without showing a box"
                                     % (self.args, self.exit_code))
            if time.monotonic() >= deadline:
                raise AssertionError("no box from selvix.exe %s within %ss; window: %s"
                                     % (self.args, timeout, self.window()))

    def no_box_for(self, seconds):
        """Asserts that the program shows no box for `seconds` (or until it
        ends): a check that nothing happens, so keep `seconds` small."""
        deadline = time.monotonic() + seconds
        while True:
            pid = self.pid
            if pid is None:
                return
            left = deadline - time.monotonic()
            found = self.probe.run("boxes", "--pid", pid, wait=max(0.0, min(left, 1.0)))["boxes"]
            if found:
                raise AssertionError("unexpected box: %r" % Box.of(found[0], self.probe))
            if time.monotonic() >= deadline or not self.running:
                return

    def window(self, wait=None):
        """The program's main window, or None when it has none (any more);
        wait: seconds to wait first for it to be visible."""
        pid = self.pid
        if pid is None:
            return None
        windows = self.probe.run("window", "--pid", pid, wait=wait)["windows"]
        if not windows:
            return None
        return WindowState.of(windows[0])

    def wait_window(self, visible=True, timeout=DEFAULT_WAIT):
        """Waits until the main window exists and is (in)visible; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            # The probe waits for a visible window itself, a second at a time.
            wait = min(max(0.0, deadline - time.monotonic()), 1.0) if visible else None
            state = self.window(wait=wait)
            if state is not None and state.visible == visible:
                return state
            if not self.running:
                raise AssertionError("selvix.exe %s ended (exit code %s) before its window was %s"
                                     % (self.args, self.exit_code, "shown" if visible else "hidden"))
            if time.monotonic() >= deadline:
                raise AssertionError("window not %s within %ss: %s; boxes: %s" % (
                    "visible" if visible else "hidden", timeout, state, self.boxes()))
            if not visible:
                time.sleep(POLL_INTERVAL)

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
            time.sleep(POLL_INTERVAL)

    def observe_until_exit(self, timeout=DEFAULT_WAIT):
        """Watches the whole run until the process ends: whether any main
        window ever showed and which boxes appeared. Boxes are not answered,
        so a run that shows one ends by the time-out."""
        seen = {}
        ever_visible = False
        deadline = time.monotonic() + timeout
        while self.running:
            snap = self.probe.run("snapshot")
            known = self._pid
            for w in snap["windows"]:
                if known is None or w["pid"] == known:
                    ever_visible = ever_visible or w["visible"]
            for b in snap["boxes"]:
                if known is None or b["pid"] == known:
                    seen.setdefault(b["hwnd"], Box.of(b, self.probe))
            if self._pid is None:
                self._new_runs(snap["selvix_runs"])
            if time.monotonic() >= deadline:
                raise AssertionError("selvix.exe %s still running after %ss; boxes %s" % (
                    self.args, timeout, list(seen.values())))
            time.sleep(POLL_INTERVAL)
        return Observation(self.wait_exit(), ever_visible, list(seen.values()))

    def menu(self, timeout=DEFAULT_WAIT):
        """The menu, read inside the program (probe_hook.dll). The first read
        of a session loads the hook into the program, which on a busy or
        emulated machine can outlast the probe's wait for the program's
        answer: a read the program did not answer in time is asked again."""
        deadline = time.monotonic() + timeout
        while True:
            answer = self.probe.run("menu", *self._pid_args(), check=False)
            if answer.get("ok"):
                return Menu(answer["menu"])
            if "did not answer" not in answer.get("error", "") or time.monotonic() >= deadline:
                raise ProbeError("probe menu: %s" % answer.get("error"))

    def screenshot(self, path):
        """The main window's part of the screen as PNG; True on success."""
        state = self.window()
        if state is None:
            return False
        return self.session.screenshot(path, state.rect)

    # Acting ----------------------------------------------------------------

    def click(self, control_id):
        """A real left click (SendInput) at the centre of a control; a
        picture's id clicks the input control that shows it."""
        return self.probe.run("click", PICTURE_CONTROLS.get(control_id, control_id),
                              *self._pid_args())

    def keys(self, *keys):
        """Presses keys on the main window, brought to the foreground (SendInput),
        one chord a word: "tab", "shift+tab", "left", "space", "enter", "f10"..."""
        return self.probe.run("keys", *keys, *self._pid_args())

    def accessibility(self):
        """What a screen reader reads (MSAA): {"controls": [...], "children":
        [...], "focus": {...} or None}, each object with "name", "role",
        "state" and "id" (its control id)."""
        return self.probe.run("acc", *self._pid_args())

    def accessible_focus(self):
        """What a screen reader reads has the focus (MSAA), alone: {"name",
        "role", "state", "id"} or None."""
        return self.probe.run("acc-focus", *self._pid_args())["focus"]

    def default_action(self, control_id):
        """Does a control's default action as a screen reader does it (MSAA,
        which UI Automation's Invoke and Select come down to for the
        program's controls): {"action": its name or None, "result": the
        HRESULT}."""
        return self.probe.run("acc-default", str(control_id), *self._pid_args())

    def announcements(self):
        """The focus and state changes the program announced since the last
        call ({"event": "focus" or "state", "id": control id, ...}); the first
        call starts listening."""
        return self.probe.run("win-events", *self._pid_args())["events"]

    def command(self, command_id):
        """Posts WM_COMMAND with a menu item's id to the main window."""
        self.probe.run("command", command_id, *self._pid_args())

    def sys_command(self, name):
        """Posts a window-menu command ("minimize", "restore", "close") to
        the main window, as its taskbar button's menu does."""
        self.probe.run("sys-command", name, *self._pid_args())

    def dpi_changed(self, dpi, suggested):
        """Sends the window WM_DPICHANGED from inside its thread, as Windows
        does when it moves to a screen of `dpi`, with the window rectangle
        `suggested` (a Rect); returns what the window answered."""
        return self.probe.run("dpi-changed", dpi, suggested.left, suggested.top, suggested.right,
                              suggested.bottom, *self._pid_args())["sent"]

    def resume(self):
        """Tells the program's top-level windows of a resume from sleep, as
        Windows does (WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, sent);
        returns the classes of the windows that answered."""
        return self.send_top(0x0218, 0x12, 0)  # PBT_APMRESUMEAUTOMATIC

    def hotkey(self, hotkey_id, value):
        """A hotkey pressed, as Windows tells the window that registered it:
        WM_HOTKEY with its id, and in lParam the modifiers (Alt 1, Control 2,
        Shift 4) and the key of the hotkey control's `value`; sent to the
        program's top-level windows, of which only that one knows it."""
        flags, key = value >> 8, value & 0xFF
        modifiers = (1 if flags & 4 else 0) | (2 if flags & 2 else 0) | (4 if flags & 1 else 0)
        return self.send_top(0x0312, hotkey_id, modifiers | key << 16)

    def send_top(self, message, wparam, lparam, window_class=None):
        """Sends a message to the program's top-level windows (of one class);
        returns the classes of those that answered."""
        only = [window_class] if window_class else []
        return self.probe.run("send-top", message, wparam, lparam, *only,
                              *self._pid_args())["told"]

    def post_top(self, message, wparam, lparam, window_class=None):
        """Posts a message to the program's top-level windows (of one class),
        for what opens a dialog; returns the classes of those it was posted to."""
        only = [window_class] if window_class else []
        return self.probe.run("post-top", message, wparam, lparam, *only,
                              *self._pid_args())["told"]

    def close(self):
        """Posts WM_CLOSE to the main window."""
        self.probe.run("close", *self._pid_args())

    def end_session(self, close_app=False):
        """Ends the session for the main window as Windows does at log-off:
        WM_QUERYENDSESSION, then WM_ENDSESSION with its answer; close_app:
        with ENDSESSION_CLOSEAPP, as an installer closes a program. Returns
        whether the window agreed to the end."""
        reason = ["closeapp"] if close_app else []
        return self.probe.run("end-session", *reason, *self._pid_args())["agreed"]

    # Log --------------------------------------------------------------------

    @property
    def log(self):
        """The simulator's log, as far as written now (all processes)."""
        return SimLog(self.log_path)

    def wait_log(self, predicate, timeout=5.0):
        """Waits until predicate(SimLog) holds; returns the log."""
        deadline = time.monotonic() + timeout
        while True:
            log = SimLog(self.log_path)
            if predicate(log):
                return log
            if time.monotonic() >= deadline:
                raise AssertionError("simulator log did not reach the expected state in %ss:\n%s"
                                     % (timeout, log.text()))
            time.sleep(POLL_INTERVAL)
