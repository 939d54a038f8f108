#!/usr/bin/env python3
"""Start-up cost of selvix.exe beyond the process itself.

Times, as whole processes, `selvix.exe auto` with the switch simulator
attached (it opens the switch, reads the autostart value and the settings,
sends the stored state and ends, building no window) against libraries.exe,
a program that loads the same system libraries with the same manifest and
does nothing else. The two run in pairs, one right after the other, so that
both meet the machine in the same state; the figure is the median of the
pairs' ratios. Two more baselines put the figures in context: a program that
does nothing at all, and one that only creates a hidden window.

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
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 11
    config = load_config()
    arch, loader, build = config.arch, config.loader, config.build_dir

    work = ROOT / "build" / "bench"
    shutil.rmtree(work, ignore_errors=True)
    (work / "app").mkdir(parents=True)
    shutil.copy(build / "selvix.exe", work / "app")
    shutil.copy(build / "tools" / "ftd2xx_sim" / "ftd2xx.dll", work / "app")
    for baseline in ("noop", "libraries", "window"):
        shutil.copy(build / "bench" / f"{baseline}.exe", work / "app")

    env = dict(os.environ, WINEPREFIX=str(work / "prefix"), WINEARCH=arch, WINEDEBUG="-all",
               SELVIX_SIM_LOG="Z:" + str(work / "switch.log").replace("/", "\\"))
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    # Wine's user32 wants a display, window or not.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp"],
                            pass_fds=(write_end,), **quiet)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        env["DISPLAY"] = ":" + display.readline().strip()
    subprocess.run([loader, "wineboot", "-i"], env=env, check=True, **quiet)
    server = subprocess.Popen(["wineserver", "-p", "-f"], env=env, **quiet)
    try:
        def once(program, *args):
            start = time.perf_counter()
            result = subprocess.run([loader, program, *args], cwd=work / "app", env=env, **quiet)
            if result.returncode != 0:
                raise SystemExit(f"{program} ended with {result.returncode}")
            return time.perf_counter() - start

        for program in ("noop.exe", "libraries.exe", "window.exe"):
            once(program)  # warm the prefix and the file cache
        once("selvix.exe", "auto")
        noop = statistics.median(once("noop.exe") for _ in range(runs))
        window = statistics.median(once("window.exe") for _ in range(runs))
        pairs = [(once("libraries.exe"), once("selvix.exe", "auto")) for _ in range(runs)]
        libraries = statistics.median(base for base, _ in pairs)
        selvix = statistics.median(own for _, own in pairs)
        ratio = statistics.median(own / base for base, own in pairs)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, **quiet)
        server.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)

    writes = sum(1 for line in open(work / "switch.log") if " FT_Write " in line)
    print(f"Wine {arch}, {runs} runs each, medians:")
    print(f"  noop.exe               {noop * 1000:8.1f} ms")
    print(f"  window.exe             {window * 1000:8.1f} ms")
    print(f"  libraries.exe          {libraries * 1000:8.1f} ms   (paired with selvix)")
    print(f"  selvix.exe auto        {selvix * 1000:8.1f} ms   ({writes} control bytes sent in all)")
    print(f"  ratio selvix/libraries {ratio:8.2f}   (median of {runs} pairs)")


if __name__ == "__main__":
    main()
