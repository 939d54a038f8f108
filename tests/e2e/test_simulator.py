"""The switch simulator on its own and with the program, under Wine: its
self-test loads ftd2xx.dll the way a client does and checks every call,
status and log line (wrong handles, injected failures, the device
descriptions, two processes sharing a log, the state window, the cable pulled
and plugged through the control file and the window's buttons, the
WM_DEVICECHANGE messages a client's windows get); the tests below drive the
cable and the failures of the real program's switch through the harness
(E2ETestCase.switch)."""

import shutil
import subprocess

from harness import PICTURES, Carried, E2ETestCase

SELFTEST_TIMEOUT = 300
WRITE_FAILED = "Błąd w komunikacji ze sprzętem...FT_Write"


def calls_after(log, run, text):
    """(call, status) of the driver calls of the run `run` (an App's) after
    its simulator line `text`."""
    entries = log.of(run)
    marks = [i for i, e in enumerate(entries) if e.call == "sim" and e.args["text"] == text]
    if not marks:
        return []
    return [(e.call, e.status) for e in entries[marks[0] + 1:] if e.call.startswith("FT_")]


class SimulatorTest(E2ETestCase):

    def test_the_simulator_passes_its_self_test(self):
        config = self.session.config
        folder = self.test_dir / "simulator"
        folder.mkdir()
        shutil.copy(config.simulator_dll, folder)
        shutil.copy(config.build_dir / "tools" / "ftd2xx_sim" / "sim_selftest.exe", folder)
        output = self.test_dir / "selftest.out"
        with open(output, "w") as out:
            result = subprocess.run([config.loader, str(folder / "sim_selftest.exe")], cwd=folder,
                                    env=self.session.wine_env(), stdout=out,
                                    stderr=subprocess.STDOUT, timeout=SELFTEST_TIMEOUT)
        text = output.read_text(errors="replace")
        self.assertEqual(result.returncode, 0, text[-3000:])
        for case in ("case two processes sharing the log",
                     "case cable pulled and plugged (control file)",
                     "case cable pulled and plugged (window's buttons)"):
            self.assertIn(case, text)
        self.assertNotIn("FAIL", text)

    def test_a_pulled_cable_loses_the_programs_handle_and_its_window_is_told(self):
        app = self.start()
        app.wait_window()
        pulled = self.switch.pull(app)
        self.assertEqual(pulled.outcome, "pulled out")
        # The program's main window (class TForm1) got both messages and answered.
        self.assertEqual(list(pulled.told), ["DBT_DEVICEREMOVECOMPLETE", "DBT_DEVNODES_CHANGED"])
        for classes in pulled.told.values():
            self.assertIn("TForm1", classes)
            self.assertEqual([c for c in classes if "no answer" in c], [])

        # Whatever the program makes of the messages, a selection writes on
        # the handle it holds: that fails until the handle is closed, and the
        # close succeeds. Nothing reaches a pulled switch.
        app.click(PICTURES["A"][3][0])
        log = app.wait_log(lambda l: ("FT_Close", 0) in calls_after(l, app.run, "control pull: pulled out"))
        after = calls_after(log, app.run, "control pull: pulled out")
        self.assertIn(("FT_Write", 4), after[:after.index(("FT_Close", 0))])
        self.assertNotIn(("FT_Write", 0), after)

        plugged = self.switch.plug(app)
        self.assertEqual(plugged.outcome, 'plugged in as "selvix"')
        self.assertEqual(list(plugged.told), ["DBT_DEVNODES_CHANGED", "DBT_DEVICEARRIVAL"])
        for classes in plugged.told.values():
            self.assertIn("TForm1", classes)
        # A second plug changes nothing and tells nobody.
        self.assertEqual(self.switch.plug(app), Carried("no change (already plugged in)", {}))

    def test_a_failure_asked_for_fails_the_programs_next_write(self):
        app = self.start()
        app.wait_window()
        self.assertEqual(self.switch.fail_next(app, "FT_Write"),
                         Carried("the next FT_Write fails", {}))
        app.click(PICTURES["A"][3][0])
        self.assert_plain_message(app.wait_box(), WRITE_FAILED)
        writes = [(e.args["bytes"], e.status) for e in self.log.calls_named("FT_Write", app.run)]
        self.assertEqual(writes, [("FF", 0), ("FF", 0), ("FD", 4)])
