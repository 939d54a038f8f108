#!/usr/bin/env python3
"""Time until the window shows: selvix.exe against visible.exe, the least
program with a visible window, under Wine, in the tests' Wine session (their
prefix, with Wine's fonts, on Xvfb; the switch simulator attached). For
context, visible_controls.exe, the least program with the makeup of
selvix.exe's window (its manifest, the common controls, a menu bar, two group
boxes, a static text and eight child windows), runs in the same rounds.

until_shown.exe starts each program and times it from outside, the same way
for every program: from just before the process is created until a top-level
window of it is visible, and until it and its child windows have nothing left
to paint (the first paint done: "drawn", what the user sees). The programs run
in rounds, one right after the other, in turns first; the figures are the
medians, and the medians of the rounds' ratios. An older selvix.exe given as
second argument runs in the same rounds, for a before and after. Each window
is closed (selvix.exe saves, as on any close) before the next program runs.

    bash scripts/setup.sh && source scripts/wine-env.sh \\
      && cmake --preset win32 && cmake --build --preset win32 \\
      && python3 bench/shown.py [rounds] [older selvix.exe]
"""
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from wine_session import Session, load_config, windows_path  # noqa: E402  (the tests' Wine session)

TARGET = 1.15


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 21
    older = Path(sys.argv[2]).resolve() if len(sys.argv) > 2 else None
    config = load_config()
    session = Session(config)
    session.start()
    try:
        app = session.work / "bench"
        app.mkdir()
        shutil.copy(config.selvix_exe, app)
        if older:
            shutil.copy(older, app / "selvix-older.exe")
        shutil.copy(config.simulator_dll, app)
        for program in ("until_shown", "visible", "visible_controls"):
            shutil.copy(config.build_dir / "bench" / f"{program}.exe", app)
        env = session.wine_env({"SELVIX_SIM_LOG": windows_path(app / "switch.log")})

        def once(program):
            # Into files: Wine's own processes, started with the first
            # window, keep a pipe open after the run.
            with open(app / "out.txt", "w+") as out, open(app / "err.txt", "w+") as err:
                code = subprocess.run([config.loader, "until_shown.exe", program], cwd=app, env=env,
                                      stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                      timeout=120).returncode
                out.seek(0)
                err.seek(0)
                if code != 0:
                    raise SystemExit(f"{program}: {err.read().strip()}")
                visible, drawn, window_class = out.read().split()
            return float(visible), float(drawn), window_class

        programs = {"visible.exe": "visible.exe", "visible_controls.exe": "visible_controls.exe",
                    "selvix.exe": "selvix.exe"}
        if older:
            programs["older selvix.exe"] = "selvix-older.exe"
        classes = {name: once(program)[2] for name, program in programs.items()}  # warms up; the first start stores the settings
        timed = []
        for number in range(rounds):
            order = list(programs.items())
            if number % 2:
                order.reverse()
            timed.append({name: once(program)[:2] for name, program in order})
    finally:
        session.stop()

    print(f"Wine {config.arch}; {rounds} rounds, medians (visible / drawn):")
    for name in programs:
        visible = statistics.median(r[name][0] for r in timed)
        drawn = statistics.median(r[name][1] for r in timed)
        print(f"  {name:20} {visible:8.1f} ms {drawn:8.1f} ms   (window class {classes[name]})")

    def ratio(mine, base, which):
        return statistics.median(r[mine][which] / r[base][which] for r in timed)

    pairs = [("visible_controls.exe", "visible.exe"), ("selvix.exe", "visible.exe"),
             ("selvix.exe", "visible_controls.exe")]
    if older:
        pairs.append(("older selvix.exe", "visible.exe"))
    for mine, base in pairs:
        target = f"   (target for drawn: {TARGET:.2f})" if pairs.index((mine, base)) == 1 else ""
        print(f"  {mine + ' / ' + base:38} {ratio(mine, base, 0):5.2f} {ratio(mine, base, 1):5.2f}"
              + target)


if __name__ == "__main__":
    main()
