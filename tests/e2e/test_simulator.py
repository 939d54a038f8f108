"""The switch simulator on its own, under Wine: its self-test loads ftd2xx.dll
the way a client does and checks every call, status and log line (wrong
handles, injected failures, the device descriptions, two processes sharing a
log, the state window)."""

import shutil
import subprocess

from harness import E2ETestCase

SELFTEST_TIMEOUT = 180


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
        self.assertIn("case two processes sharing the log", text)
        self.assertNotIn("FAIL", text)
