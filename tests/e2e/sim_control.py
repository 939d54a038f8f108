"""The simulated switch's USB cable and failures, driven from a test through
the simulator's control file: "<log name>.control" beside its log, one
command a line (tools/ftd2xx_sim/control_command.h):

    pull                   the USB cable pulled out
    plug [DESCRIPTION]     plugged back in (answering to DESCRIPTION from now on)
    fail-next [FT_CALL]    the next driver call (of that name) fails with FT_IO_ERROR
    quiet pull|plug ...    the same pull or plug without telling any window

Every process that loaded the simulator with that log carries out every line
once, in order, from the first line of the file on (lines written before its
first driver call at that call, without telling any window), and logs
"sim control <line>: <outcome>" for each; a pull or plug that changed
something is followed by "sim device-change ..." once its WM_DEVICECHANGE
messages were sent to the process's windows, and answered."""

import time
from dataclasses import dataclass
from pathlib import Path

from screen import DEFAULT_WAIT, POLL_INTERVAL
from sim_log import SimLog, parse_device_change


@dataclass
class Carried:
    """A command as one process carried it out."""
    outcome: str   # "pulled out", "no change (already pulled out)", ...
    told: dict     # parse_device_change() of the messages sent; {} when none were


class SimSwitch:
    """The control file of one test's simulator log."""

    def __init__(self, control_path, log_path):
        self.control_path = Path(control_path)
        self.log_path = Path(log_path)

    def pull(self, app=None, timeout=DEFAULT_WAIT):
        """Pulls the USB cable out; see send()."""
        return self.send("pull", app, timeout)

    def plug(self, app=None, description=None, timeout=DEFAULT_WAIT):
        """Plugs it back in, as the device it was or as `description`; see send()."""
        return self.send("plug" if description is None else "plug " + description, app, timeout)

    def fail_next(self, app=None, call=None, timeout=DEFAULT_WAIT):
        """Makes the next driver call (the next `call`, e.g. "FT_Write") fail; see send()."""
        return self.send("fail-next" if call is None else "fail-next " + call, app, timeout)

    def commands_written(self):
        if not self.control_path.exists():
            return 0
        lines = self.control_path.read_text(encoding="utf-8").split("\n")[:-1]
        return sum(1 for line in lines if line.strip() and not line.strip().startswith("#"))

    def send(self, line, app=None, timeout=DEFAULT_WAIT):
        """Writes one command line. With `app` (an App), waits until its
        process has carried the line out and, for a pull or plug that changed
        something, its windows have handled the WM_DEVICECHANGE messages;
        returns the Carried. Without, returns None at once."""
        number = self.commands_written() + 1
        with open(self.control_path, "a", encoding="utf-8") as control:
            control.write(line + "\n")
        if app is None:
            return None
        return self._wait_carried(app, number, line, timeout)

    def _wait_carried(self, app, number, line, timeout):
        deadline = time.monotonic() + timeout
        while True:
            log = SimLog(self.log_path)
            carried = self._carried(log, app.run, number)
            if carried is not None:
                return carried
            if not app.running:
                raise AssertionError("selvix.exe ended before it carried out %r:\n%s"
                                     % (line, log.text()))
            if time.monotonic() >= deadline:
                raise AssertionError("process %s did not carry out %r in %ss:\n%s"
                                     % (app.pid, line, timeout, log.text()))
            time.sleep(POLL_INTERVAL)

    @staticmethod
    def _carried(log, run, number):
        """The `number`-th command of the run `run`, once it is done."""
        entries = log.of(run)
        commands = [i for i, e in enumerate(entries)
                    if e.call == "sim" and e.args["text"].startswith("control ")]
        if len(commands) < number:
            return None
        at = commands[number - 1]
        outcome = entries[at].args["text"].split(": ", 1)[-1]
        changed = outcome.startswith(("pulled out", "plugged in"))
        if not changed:
            return Carried(outcome, {})
        for entry in entries[at + 1:]:
            if entry.call == "sim" and entry.args["text"].startswith("device-change "):
                return Carried(outcome, parse_device_change(entry.args["text"]))
        return None
