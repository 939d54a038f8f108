#!/usr/bin/env python3
"""Start-up cost of `selvix.exe auto`, as whole processes under Wine.

`selvix.exe auto` runs with the switch simulator attached (it opens the
switch, reads the autostart value and the settings, sends the stored state
and ends, building no window) against auto_work.exe, a program that does the
same work with kernel32 and advapi32 alone: the least an auto start can cost.
The two run in rounds with noop.exe, a program that does nothing, one right
after the other, so that all meet the machine in the same state; the figures
are the medians of the rounds' ratios. Two more programs put them in
context, each run on its own: libraries.exe, which loads every system
library selvix.exe uses at start, and window.exe, which only creates a
hidden window. An older selvix.exe given as second argument runs in the
same rounds, for a before and after.

    bash scripts/setup.sh && source scripts/wine-env.sh \\
      && cmake --preset win32 && cmake --build --preset win32 \\
      && python3 bench/startup.py [runs] [older selvix.exe]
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

BINFMT_QEMU = Path("/proc/sys/fs/binfmt_misc/qemu-i386")


def i386_runner():
    """Who runs the i386 programs: the kernel, or QEMU registered with
    binfmt_misc (which takes them even where the kernel could run them)."""
    if BINFMT_QEMU.exists() and BINFMT_QEMU.read_text().startswith("enabled"):
        return "qemu-i386 (binfmt_misc)"
    return "the kernel"


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 11
    older = Path(sys.argv[2]) if len(sys.argv) > 2 else None
    config = load_config()
    arch, loader, build = config.arch, config.loader, config.build_dir

    work = ROOT / "build" / "bench"
    shutil.rmtree(work, ignore_errors=True)
    (work / "app").mkdir(parents=True)
    shutil.copy(build / "selvix.exe", work / "app")
    if older:
        shutil.copy(older, work / "app" / "selvix-older.exe")
    shutil.copy(build / "tools" / "ftd2xx_sim" / "ftd2xx.dll", work / "app")
    for baseline in ("noop", "auto_work", "libraries", "window"):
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

        # Each round: the programs one right after the other.
        rounds = {"noop.exe": ("noop.exe",), "auto_work.exe": ("auto_work.exe",),
                  "selvix.exe auto": ("selvix.exe", "auto")}
        if older:
            rounds["older selvix.exe auto"] = ("selvix-older.exe", "auto")
        alone = {"libraries.exe": ("libraries.exe",), "window.exe": ("window.exe",)}
        for command in (*rounds.values(), *alone.values()):
            once(*command)  # warm the prefix and the file cache; the first auto start stores the settings
        writes_before = sum(1 for line in open(work / "switch.log") if " FT_Write " in line)
        timed = [{name: once(*command) for name, command in rounds.items()} for _ in range(runs)]
        single = {name: statistics.median(once(*command) for _ in range(runs))
                  for name, command in alone.items()}
    finally:
        subprocess.run(["wineserver", "-k"], env=env, **quiet)
        server.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait(timeout=30)

    writes = sum(1 for line in open(work / "switch.log") if " FT_Write " in line) - writes_before
    expected = 2 * runs * (len(rounds) - 1)
    print(f"Wine {arch}, i386 run by {i386_runner()}; {runs} rounds, medians:")
    for name in rounds:
        print(f"  {name:24} {statistics.median(r[name] for r in timed) * 1000:8.1f} ms")
    for name, seconds in single.items():
        print(f"  {name:24} {seconds * 1000:8.1f} ms   (on its own)")
    print(f"  control bytes sent       {writes:8d}      ({expected} expected: 2 a run)")

    def ratio(mine, base):
        return statistics.median(r[mine] / r[base] for r in timed)

    print(f"  auto_work / noop         {ratio('auto_work.exe', 'noop.exe'):8.2f}")
    print(f"  selvix auto / noop       {ratio('selvix.exe auto', 'noop.exe'):8.2f}")
    print(f"  selvix auto / auto_work  {ratio('selvix.exe auto', 'auto_work.exe'):8.2f}   (target: 1.30)")
    if older:
        print(f"  older auto / auto_work   {ratio('older selvix.exe auto', 'auto_work.exe'):8.2f}")


if __name__ == "__main__":
    main()
