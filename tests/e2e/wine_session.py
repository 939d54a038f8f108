"""The Wine session of a test run: an Xvfb display, a private Wine prefix
copied from a template, and its wineserver kept running; the long-lived probe
(probe_client.Probe) runs in it. One session serves every test of a run.

The prefix template is made once per Wine version and architecture, under
build/e2e/template-<wine version>-<arch>/, with what every test needs: Wine's
windows left unmanaged (there is no window manager), no debugger on a crash,
Wine's own fonts, and the user's folders inside the prefix. Each session
copies it (program files hard-linked, everything else copied).
"""

import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import time
from dataclasses import dataclass
from pathlib import Path

from probe_client import HarnessError, Probe

ROOT = Path(__file__).resolve().parents[2]
E2E_BUILD = ROOT / "build" / "e2e"
ARTIFACTS = E2E_BUILD / "artifacts"

AEDEBUG_KEYS = (
    r"Software\Microsoft\Windows NT\CurrentVersion\AeDebug",
    r"Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug",
)
# Wine's own fonts, which this Wine does not load from its data folder by
# itself: without them the title bars lack Marlett's button glyphs and the
# window's "MS Sans Serif" falls back to another face.
WINE_FONTS = Path("/usr/share/wine/fonts")
# Raised whenever what goes into the template changes: older templates are
# then made anew.
TEMPLATE_RECIPE = "1"
# Files of the template that nothing writes to: shared with each session's
# prefix through hard links instead of copies.
SHARED_SUFFIXES = frozenset((".dll", ".exe", ".drv", ".sys", ".nls", ".fon", ".ttf", ".ocx",
                             ".cpl", ".vxd", ".acm", ".ax", ".tlb", ".manifest"))

WINEBOOT_TIMEOUT = 600
SCREEN = (1024, 768)


@dataclass
class Config:
    loader: str
    arch: str
    build_dir: Path

    @property
    def wineserver(self):
        """The wineserver of the loader's Wine."""
        folder = Path(self.loader).parent
        for name in ("wineserver32", "wineserver"):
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

    @property
    def dnssd_stand_in_dll(self):
        return self.build_dir / "tools" / "dnssd_stand_in" / "dnsapi.dll"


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


def wine_environment(config, prefix, display, extra=None):
    """The environment of a Wine process in `prefix` on `display`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("SELVIX_SIM_")}
    env.update({
        "WINEPREFIX": str(prefix),
        "WINEARCH": config.arch,
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        "DISPLAY": display,
    })
    if extra:
        env.update(extra)
    return env


def run_logged(cmd, env, log_path, timeout):
    """Runs a command with its output appended to a log; its exit code."""
    with open(log_path, "ab") as log:
        return subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env,
                              timeout=timeout).returncode


def stop_wineserver(config, env):
    """Ends the prefix's wineserver and waits until it is gone."""
    for flag, timeout in (("-k", 60), ("-w", 60)):
        try:
            subprocess.run([config.wineserver, flag], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        except subprocess.TimeoutExpired:
            pass


def end_own_xvfb(pid_file):
    """Ends the Xvfb whose pid a run wrote, if that process is still an Xvfb."""
    try:
        pid = int(Path(pid_file).read_text())
        if Path("/proc/%d/cmdline" % pid).read_bytes().split(b"\0")[0] == b"Xvfb":
            os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError):
        pass


def wine_version(config):
    out = subprocess.run([config.loader, "--version"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=60, check=True).stdout.decode()
    return re.sub(r"[^A-Za-z0-9.+-]+", "_", out.strip()).strip("_")


def unix_path(prefix, path):
    """The Unix path of a Windows path on the prefix's C: or Z: drive."""
    m = re.match(r"^([A-Za-z]):[\\/]?(.*)$", path)
    if not m:
        raise HarnessError("not a drive path: %r" % path)
    drive, rest = m.group(1).lower(), m.group(2)
    parts = [part for part in re.split(r"[\\/]+", rest) if part]
    if drive == "c":
        base = Path(prefix) / "drive_c"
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


# --- the prefix template ------------------------------------------------------


def prefix_template(config, display):
    """The prefix template of this Wine, made first when there is none (or
    an outdated one); several runs at once make it only once."""
    template = E2E_BUILD / ("template-%s-%s" % (wine_version(config), config.arch))
    ready = template / "template-ready"
    E2E_BUILD.mkdir(parents=True, exist_ok=True)
    with open(str(template) + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if ready.exists() and ready.read_text() == TEMPLATE_RECIPE:
            return template
        shutil.rmtree(template, ignore_errors=True)
        template.mkdir(parents=True)
        try:
            _make_template(config, template, display)
        except BaseException:
            for name in ("wineboot.log", "wineserver.log", "probe.err"):
                if (template / name).exists():
                    (ARTIFACTS / "session").mkdir(parents=True, exist_ok=True)
                    shutil.copy(template / name, ARTIFACTS / "session" / ("template-" + name))
            raise
        ready.write_text(TEMPLATE_RECIPE)
    return template


def _make_template(config, template, display):
    prefix = template / "prefix"
    prefix.mkdir()
    env = wine_environment(config, prefix, display)
    # The server first, persistent, so that wineboot and the probe use this one.
    if run_logged([config.wineserver, "-p"], env, template / "wineserver.log", 60) != 0:
        raise HarnessError("wineserver -p failed for the template")
    probe = None
    try:
        rc = run_logged([config.loader, "wineboot", "-i"], env, template / "wineboot.log",
                        WINEBOOT_TIMEOUT)
        if rc != 0:
            raise HarnessError("wineboot -i failed with %d (see %s)" % (rc, template / "wineboot.log"))
        probe = Probe([config.loader, str(config.probe_exe)], env, template, template / "probe.err")
        # Without a window manager, hiding a window that Wine leaves to the
        # window manager waits 2 s for a state change that never comes: let
        # Wine manage its windows itself.
        probe.reg_set("HKCU", r"Software\Wine\X11 Driver", "Managed", "sz", "N")
        # A crash must end the program, not open winedbg's dialog.
        for key in AEDEBUG_KEYS:
            probe.reg_delete_value("HKLM", key, "Debugger")
        if probe.reg_get("HKLM", AEDEBUG_KEYS[0], "Debugger") is not None:
            raise HarnessError("could not remove the AeDebug debugger")
        _keep_user_folders_in_prefix(prefix)
        fonts = prefix / "drive_c" / "windows" / "Fonts"
        for font in WINE_FONTS.iterdir():
            shutil.copy2(font, fonts / font.name)
    finally:
        if probe is not None:
            probe.stop()
        # Ending the server writes the registry out to the prefix's files.
        stop_wineserver(config, env)


def _keep_user_folders_in_prefix(prefix):
    """Wine links the prefix user's Desktop, Documents, ... to folders of the
    Linux user's home. Each such link is replaced by an empty folder inside
    the prefix, so that a program that deletes from its desktop (uninstall
    mode) can never reach a real home folder."""
    resolved = prefix.resolve()
    for user in (prefix / "drive_c" / "users").iterdir():
        for entry in user.iterdir():
            if not entry.is_symlink():
                continue
            target = entry.resolve()
            if target == resolved or resolved in target.parents:
                continue
            entry.unlink()
            entry.mkdir()


def copy_prefix(template_prefix, prefix):
    """A copy of the template's prefix: program files hard-linked (nothing
    writes to them), everything else copied, links kept as links."""
    for folder, dirs, files in os.walk(template_prefix):
        source = Path(folder)
        target = prefix / source.relative_to(template_prefix)
        target.mkdir(parents=True, exist_ok=True)
        for name in dirs + files:
            path = source / name
            if path.is_symlink():
                os.symlink(os.readlink(path), target / name)
                if name in dirs:
                    dirs.remove(name)
            elif name in files:
                if path.suffix.lower() in SHARED_SUFFIXES:
                    os.link(path, target / name)
                else:
                    shutil.copy2(path, target / name)


# --- the session --------------------------------------------------------------


class Session:
    """Xvfb display + private Wine prefix with a kept-running wineserver and
    the long-lived probe."""

    def __init__(self, config):
        self.config = config
        self.work = E2E_BUILD / ("run-%d" % os.getpid())
        self.prefix = self.work / "prefix"
        self.display = None
        self.xvfb = None
        self.probe = None
        self.started = False

    def wine_env(self, extra=None):
        """The environment of the session's Wine processes, with `extra`."""
        return wine_environment(self.config, self.prefix, self.display, extra)

    def start(self):
        for path in (self.config.selvix_exe, self.config.simulator_dll, self.config.probe_exe,
                     self.config.hook_dll):
            if not path.exists():
                raise HarnessError("%s is missing: build the %s preset first" % (path, self.config.arch))
        self._remove_stale_runs()
        shutil.rmtree(ARTIFACTS, ignore_errors=True)
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        shutil.rmtree(self.work, ignore_errors=True)
        self.work.mkdir(parents=True)
        (self.work / "owner.pid").write_text(str(os.getpid()))
        self.started = True
        try:
            self._start_xvfb()
            template = prefix_template(self.config, self.display)
            copy_prefix(template / "prefix", self.prefix)
            if run_logged([self.config.wineserver, "-p"], self.wine_env(),
                          self.work / "wineserver.log", 60) != 0:
                raise HarnessError("wineserver -p failed")
            self.probe = Probe([self.config.loader, str(self.config.probe_exe)], self.wine_env(),
                               self.work, self.work / "probe.err")
            desktop = self.unix_path(self.probe.folders()["desktop"])
            if desktop.is_symlink() or self.prefix.resolve() not in desktop.resolve().parents:
                raise HarnessError("the prefix user's desktop %s lies outside the prefix" % desktop)
        except BaseException:
            self._save_session_logs()
            self.stop()
            raise

    def _remove_stale_runs(self):
        """Removes the folders of runs whose runner is gone. A runner that was
        killed could not tidy up: its wineserver (and with it every Wine
        process of the run) and its Xvfb are ended first."""
        for run in E2E_BUILD.glob("run-*"):
            try:
                os.kill(int((run / "owner.pid").read_text()), 0)
                continue
            except (OSError, ValueError):
                pass
            if (run / "prefix").is_dir():
                stop_wineserver(self.config, wine_environment(self.config, run / "prefix", ""))
            end_own_xvfb(run / "xvfb.pid")
            shutil.rmtree(run, ignore_errors=True)

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        with open(self.work / "xvfb.log", "wb") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % SCREEN,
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
        (self.work / "xvfb.pid").write_text(str(self.xvfb.pid))

    def unix_path(self, path):
        """The Unix path of a Windows path on the prefix's C: or Z: drive."""
        return unix_path(self.prefix, path)

    def _save_session_logs(self):
        target = ARTIFACTS / "session"
        target.mkdir(parents=True, exist_ok=True)
        for name in ("xvfb.log", "wineserver.log", "probe.err"):
            if (self.work / name).exists():
                shutil.copy(self.work / name, target / name)

    def stop(self):
        if not self.started:
            return
        self.started = False
        if self.probe is not None:
            self.probe.stop()
            self.probe = None
        if self.display is not None:
            stop_wineserver(self.config, self.wine_env())
        if self.xvfb is not None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(10)
            self.xvfb = None
        shutil.rmtree(self.work, ignore_errors=True)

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


def allow_another_start():
    """Lets the next use start a session again after one that could not
    start (the run's second try, after a busy moment)."""
    global _SESSION_ERROR
    _SESSION_ERROR = None


def shutdown():
    """Tears the session down (run.py calls it; also registered with atexit)."""
    global _SESSION
    if _SESSION is not None:
        _SESSION.stop()
        _SESSION = None
