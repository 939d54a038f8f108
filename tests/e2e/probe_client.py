"""The client of probe.exe (tools/e2e_probe): one long-lived probe process
under the session's Wine, sent one command a line (a JSON array of strings)
and answering each with one JSON line, within a deadline. A probe that does
not answer in time is ended and started again for the next command."""

import json
import os
import select
import subprocess
import time

PROBE_TIMEOUT = 30      # one command, beyond what it is told to wait itself
# The first command also waits for the probe to start: a new Wine process,
# which on a busy machine running i386 through emulation takes a while.
PROBE_START_TIMEOUT = 120


class HarnessError(Exception):
    """The test machinery itself failed (not the program under test)."""


class ProbeError(HarnessError):
    pass


def as_signed(value):
    """A REG_DWORD read back as the program reads it: signed 32-bit."""
    return value - (1 << 32) if value >= (1 << 31) else value


class Probe:
    def __init__(self, command, env, cwd, stderr_path):
        self._command = command
        self._env = env
        self._cwd = cwd
        self._stderr_path = stderr_path
        self._process = None
        self._pending = b""

    def _start(self):
        with open(self._stderr_path, "ab") as err:
            self._process = subprocess.Popen(self._command, cwd=str(self._cwd), env=self._env,
                                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                             stderr=err)
        self._pending = b""

    def stop(self):
        """Ends the probe: the end of its input, or a kill when it lingers."""
        process, self._process = self._process, None
        if process is None:
            return
        try:
            process.stdin.close()
            process.wait(10)
        except (OSError, subprocess.TimeoutExpired):
            process.kill()
            process.wait(10)
        process.stdout.close()

    def run(self, *args, wait=None, timeout=PROBE_TIMEOUT, check=True):
        """Sends one command (its words: the name, then the arguments) and
        returns the JSON answer as a dict. wait: seconds the command may wait
        itself (its --wait), added to the deadline. check: raise ProbeError
        when the probe answers {"ok": false}."""
        words = [str(a) for a in args]
        if wait is not None:
            ms = max(0, int(wait * 1000))
            words += ["--wait", str(ms)]
            timeout += ms / 1000.0
        shown = " ".join(words)
        if self._process is None or self._process.poll() is not None:
            self._start()
            timeout += PROBE_START_TIMEOUT
        try:
            self._process.stdin.write((json.dumps(words) + "\n").encode("utf-8"))
            self._process.stdin.flush()
            line = self._read_line(time.monotonic() + timeout)
        except (OSError, ProbeError) as error:
            self.stop()
            raise ProbeError("probe %s: %s (see %s)" % (shown, error, self._stderr_path)) from None
        try:
            answer = json.loads(line.decode("utf-8"))
        except ValueError:
            self.stop()
            raise ProbeError("probe %s: no JSON answer: %r" % (shown, line)) from None
        if check and not answer.get("ok"):
            raise ProbeError("probe %s: %s" % (shown, answer.get("error")))
        return answer

    def _read_line(self, deadline):
        fd = self._process.stdout.fileno()
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProbeError("no answer in time")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise ProbeError("the probe ended (exit code %s)" % self._process.wait(10))
                self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line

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

    def selvix_runs(self):
        """"<pid> <created>" of each running selvix.exe (sim_log.py)."""
        return set(self.run("ps")["selvix_runs"])

    # Files and folders -----------------------------------------------------

    def folders(self):
        """{"windows", "system", "desktop", "public_desktop"}: the folders as
        a program sees them (public_desktop: the one every user's desktop
        shows too)."""
        answer = self.run("folders")
        return {name: answer[name] for name in ("windows", "system", "desktop", "public_desktop")}

    def file_attributes(self, path):
        """A file's attributes (GetFileAttributes of a Windows path), or None
        when it is missing."""
        answer = self.run("file-attrs", path)
        return answer["attributes"] if answer["exists"] else None

    def set_file_attributes(self, path, attributes):
        """SetFileAttributes from inside Windows; returns the attributes after it."""
        return self.run("set-file-attrs", path, attributes)["attributes"]
