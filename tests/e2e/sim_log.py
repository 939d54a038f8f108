"""The switch simulator's log (SELVIX_SIM_LOG), parsed: one line per driver
call of each process that loaded the simulator, "<ms> <pid> <created> FT_Call
args -> status", and its own lines: "state ...", "sim error ...", "sim control
<command>: <outcome>" for each command it carried out, and "sim device-change
NAME to [window classes]; NAME to [...]" for the WM_DEVICECHANGE messages of a
pull or plug; "sim run tag=NAME", the first line of a run started with
SELVIX_SIM_TAG=NAME.

"<pid> <created>", the process's id and creation time (FILETIME, in 100 ns
since 1601), is its run: the id alone may name two runs, since Windows hands a
process id out again once its process is gone (Wine at once), but no two
processes with one id are created at one time. An App's `run` is the same
pair, as the probe reads it or, for a run too short to be seen, as its tag
line gives it; the log's filters take it.
"""

import re
from dataclasses import dataclass
from pathlib import Path


@dataclass(frozen=True)
class LogEntry:
    ms: int
    pid: int
    run: str           # "<pid> <created>"
    call: str          # "FT_OpenEx", ..., "state", "sim"
    args: dict         # e.g. {"description": "selvix", "flags": "2"}; "text" for other lines
    status: object     # int for driver calls, None otherwise
    line: str


# The run of a process that wrote no line: no entry has it.
NO_RUN = "(no run)"

# 1970-01-01 in FILETIME's milliseconds since 1601.
_UNIX_EPOCH_MS = 11644473600000


def created_ms(run):
    """When the run's process was created, in the log's milliseconds (since
    1970): the second half of "<pid> <created>"."""
    return int(run.split(" ")[1]) // 10000 - _UNIX_EPOCH_MS

_LINE = re.compile(r"^(\d+) ((\d+) \d+) (.*)$")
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
    ms, run, pid, rest = int(m.group(1)), m.group(2), int(m.group(3)), m.group(4)
    c = _CALL.match(rest)
    if c:
        args = {k: _unquote(v) for k, v in _ARG.findall(c.group(2))}
        status = int(c.group(3)) if c.group(3) is not None else None
        return LogEntry(ms, pid, run, c.group(1), args, status, line)
    word = rest.split(" ", 1)
    return LogEntry(ms, pid, run, word[0], {"text": word[1] if len(word) > 1 else ""}, None,
                    line)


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

    def of(self, run=None):
        """The entries of one run ("<pid> <created>", an App's `run`), or of
        all when None. A bare process id is refused: it may name two runs."""
        if run is not None and not isinstance(run, str):
            raise TypeError("a run is \"<pid> <created>\", not %r" % (run,))
        return [e for e in self.entries if run is None or e.run == run]

    def driver_calls(self, run=None):
        return [e for e in self.of(run) if e.call.startswith("FT_")]

    def calls(self, run=None):
        """Names of the driver calls, in order."""
        return [e.call for e in self.driver_calls(run)]

    def calls_named(self, name, run=None):
        return [e for e in self.driver_calls(run) if e.call == name]

    def writes(self, run=None):
        """[(ms, byte)] of the successful FT_Write calls, one per byte."""
        out = []
        for e in self.calls_named("FT_Write", run):
            if e.status == 0:
                out.extend((e.ms, int(b, 16)) for b in e.args.get("bytes", "").split())
        return out

    def write_bytes(self, run=None):
        return [b for _ms, b in self.writes(run)]

    def sim_lines(self, run, head):
        """The simulator's own lines of one run whose text (after "sim ")
        starts with `head`, e.g. "control " or "device-change "."""
        return [e for e in self.of(run) if e.call == "sim" and e.args["text"].startswith(head)]

    def runs(self):
        return {e.run for e in self.entries}

    def run_tagged(self, tag):
        """The run whose first line is "sim run tag=`tag`", or None."""
        for e in self.entries:
            if e.call == "sim" and e.args["text"] == "run tag=" + tag:
                return e.run
        return None

    def text(self):
        return "\n".join(e.line for e in self.entries)
