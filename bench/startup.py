#!/usr/bin/env python3
"""Start-up cost of selvix.exe beyond the process itself.

Times, as whole processes, `selvix.exe auto` with the switch simulator
attached (it builds its hidden window, opens the switch, reads the settings,
sends the stored state and ends) against a do-nothing Win32 program, all
under the same Wine with its server kept running, and prints the medians and
their ratio. A second baseline, a program that only creates one hidden
window, shows how much of the difference is Wine's own window set-up.

    bash scripts/setup.sh && source scripts/wine-env.sh \\
      && cmake --preset win32 && cmake --build --preset win32 \\
      && python3 bench/startup.py [runs]
"""
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from wine_session import load_config  # noqa: E402  (which Wine and which build, as the tests use)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    config = load_config()
    arch, loader, build = config.arch, config.loader, config.build_dir

    work = ROOT / "build" / "bench"
    shutil.rmtree(work, ignore_errors=True)
    (work / "app").mkdir(parents=True)
    shutil.copy(build / "selvix.exe", work / "app")
    shutil.copy(build / "tools" / "ftd2xx_sim" / "ftd2xx.dll", work / "app")
    shutil.copy(build / "bench" / "noop.exe", work / "app")
    shutil.copy(build / "bench" / "window.exe", work / "app")

    env = dict(os.environ, WINEPREFIX=str(work / "prefix"), WINEARCH=arch, WINEDEBUG="-all",
               SELVIX_SIM_LOG="Z:" + str(work / "switch.log").replace("/", "\\"))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    # The window is built, hidden, even in auto mode: Wine needs a display.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"],
                            pass_fds=(write_end,), **quiet)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        env["DISPLAY"] = ":" + display.readline().strip()
    subprocess.run([loader, "wineboot", "-i"], env=env, check=True, **quiet)
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, **quiet)
    try:
        def timed(program, *args):
            samples = []
            for _ in range(runs):
                start = time.perf_counter()
                result = subprocess.run([loader, program, *args], cwd=work / "app", env=env, **quiet)
                samples.append(time.perf_counter() - start)
                if result.returncode != 0:
                    raise SystemExit(f"{program} ended with {result.returncode}")
            return samples

        timed("noop.exe")  # warm the prefix and the file cache
        noop = statistics.median(timed("noop.exe"))
        window = statistics.median(timed("window.exe"))
        selvix = statistics.median(timed("selvix.exe", "auto"))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, **quiet)
        server.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)

    writes = sum(1 for line in open(work / "switch.log") if " FT_Write " in line)
    print(f"Wine {arch}, {runs} runs each, medians:")
    print(f"  noop.exe            {noop * 1000:8.1f} ms")
    print(f"  window.exe          {window * 1000:8.1f} ms")
    print(f"  selvix.exe auto     {selvix * 1000:8.1f} ms   ({writes} control bytes sent in all)")
    print(f"  ratio selvix/noop   {selvix / noop:8.2f}")
    print(f"  ratio selvix/window {selvix / window:8.2f}")


if __name__ == "__main__":
    main()
