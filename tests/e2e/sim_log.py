"""The switch simulator's log (SELVIX_SIM_LOG), parsed: one line per driver
call of each process that loaded the simulator, "<ms> <pid> FT_Call args ->
status", and its own lines: "state ...", "sim error ...", "sim control
<command>: <outcome>" for each command it carried out, and "sim device-change
NAME to [window classes]; NAME to [...]" for the WM_DEVICECHANGE messages of a
pull or plug."""

import re
from dataclasses import dataclass
from pathlib import Path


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


_TOLD = re.compile(r"(DBT_\w+) to \[([^\]]*)\]")


def parse_device_change(text):
    """{"DBT_DEVNODES_CHANGED": ["TForm1", "IME"], ...} of the text of a
    "sim device-change ..." line (its args["text"]), in the order sent; a
    window that did not answer in time keeps " (no answer)" after its class."""
    return {name: [c for c in classes.split(", ") if c] for name, classes in _TOLD.findall(text)}


def complete_lines(path):
    """The lines of a log that another process may be writing: those ended
    by a line break (a line being written may show only in part)."""
    text = Path(path).read_text(encoding="utf-8", errors="replace")
    return text.split("\n")[:-1]


class SimLog:
    """The simulator's log of one test, parsed."""

    def __init__(self, path):
        self.path = Path(path)
        self.entries = []
        if self.path.exists():
            for line in complete_lines(self.path):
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

    def sim_lines(self, pid, head):
        """The simulator's own lines of one process whose text (after "sim ")
        starts with `head`, e.g. "control " or "device-change "."""
        return [e for e in self.of(pid) if e.call == "sim" and e.args["text"].startswith(head)]

    def pids(self):
        return {e.pid for e in self.entries}

    def text(self):
        return "\n".join(e.line for e in self.entries)
