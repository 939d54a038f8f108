#!/usr/bin/env python3
"""The README's pictures of the menus, messages, dialogs and packages, made
from the real program under Wine (classic look, 96 dpi) on the end-to-end
tests' private Xvfb display, against the switch simulator, into docs/
(the table PICTURES below; --help lists them).

After a build of the win32 preset and of its package target (see the
README), from the top of the tree:

    python3 tools/doc_pictures/pictures.py [name ...]

makes the pictures named (without .png), or all of them. Each is set up in a
fresh program folder and registry, as a test is (tests/e2e/harness.py), and
driven through the program's own keys and messages; capture.py cuts it from
the screen. Python 3 standard library, ImageMagick and xdotool.
"""

import argparse
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))

from capture import save_picture, settled, visible_windows, wait_windows  # noqa: E402
from expect import NOT_CONNECTED  # noqa: E402
from harness import (CMD_BLANKING, CMD_DISCONNECT_A, CMD_HOTKEYS, CMD_REMOTE_CONTROL,  # noqa: E402
                     CMD_START_WITH_WINDOWS, CMD_START_WITH_WINDOWS_AUTO, IDYES, ROOT, RUN_KEY,
                     SETTINGS_KEY, E2ETestCase, shutdown, windows_path)
from test_installer import (INSTALL_DIR, INSTALL_TIMEOUT, SETUP, UNINSTALL_TIMEOUT,  # noqa: E402
                            UNINSTALLER, require_packages)
from test_hotkeys import CTRL_ALT_2  # noqa: E402
from test_presets import CMD_SAVE as CMD_PRESET_SAVE  # noqa: E402
from test_tray import ICON_ID, TRAY_MESSAGE  # noqa: E402

DOCS = ROOT / "docs"
WM_CONTEXTMENU = 0x007B
# Where the shell would open the icon's menu: near the screen's lower right.
TRAY_ANCHOR = (760, 600)


class PictureError(Exception):
    pass


def require(what, seen, expected):
    """Stops the picture when the program does not show what it is to show."""
    if seen != expected:
        raise PictureError("%s: %r, not %r" % (what, seen, expected))


def started(bench, **settings):
    """The program started with these settings (per user) and its window shown."""
    for name, value in settings.items():
        bench.reg_set("HKCU", SETTINGS_KEY, name, "sz" if isinstance(value, str) else "dword", value)
    app = bench.start()
    app.wait_window()
    return app


def press_keys(bench, *keys):
    """Real key presses (X's test extension) to the window that has the focus."""
    subprocess.run(["xdotool", "key", "--delay", "100"] + list(keys), check=True, timeout=30,
                   env=bench.session.wine_env())


def with_menu_opened(bench, press):
    """Presses the keys that open a menu over the program's window, once the
    window shows alone (no window of the picture before still on screen);
    returns the rectangles of both."""
    window = wait_windows(bench.session, 1)
    press()
    return window + wait_windows(bench.session, 1, besides=window)


def run_to_end(bench, command_line, timeout):
    require(command_line, bench.launch(command_line).wait_exit(timeout), 0)


def next_page(bench, window, keys):
    """Presses keys on a wizard and waits until it shows another page."""
    scratch = bench.test_dir / "page.png"
    before = settled(bench.session, [window], scratch)
    press_keys(bench, *keys)
    settled(bench.session, [window], scratch, unlike=before)


def cancel_wizard(bench):
    """Cancels an installer or uninstaller (Esc, then Tak) and waits until
    its window is gone."""
    press_keys(bench, "Escape")
    boxes = bench.wait_for(bench.all_boxes, lambda boxes: any(IDYES in b.button_ids for b in boxes))
    next(b for b in boxes if IDYES in b.button_ids).press("Yes")
    wait_windows(bench.session, 0)


# The pictures -------------------------------------------------------------------


def menu_start(bench, take):
    # The automatic form registered, as the program writes it.
    bench.reg_set("HKLM", RUN_KEY, "selvix", "sz", '"%s" auto' % bench.program_path())
    app = started(bench)
    checks = app.menu().checks
    require("the Start menu's marks",
            [checks[CMD_START_WITH_WINDOWS], checks[CMD_START_WITH_WINDOWS_AUTO]], [False, True])
    take(with_menu_opened(bench, lambda: app.keys("f10", "down")))


def menu_ustawienia(bench, take):
    # Channel A on input 3, disconnected; blanking on.
    app = started(bench, StanA=13, StanB=2, Wygaszenie=1)
    checks = app.menu().checks
    require("the Ustawienia menu's marks", [checks[CMD_DISCONNECT_A], checks[CMD_BLANKING]], [True, True])
    # Up from the first item: the last one is highlighted, the marks stand plain.
    take(with_menu_opened(bench, lambda: app.keys("f10", "right", "down", "up")))


def menu_serwis(bench, take):
    app = started(bench)
    # Start, Ustawienia, Presety, then Serwis.
    take(with_menu_opened(bench, lambda: app.keys("f10", "right", "right", "right", "down")))


# Three presets, the first matching the state the window starts in.
PRESETS = dict(StanA=2, StanB=13, Preset1="A=2 B=off:3", NazwaPresetu1="Wykład",
               Preset2="A=off:1 B=off:1", NazwaPresetu2="Przerwa", Preset3="A=4 B=4",
               NazwaPresetu3="Prezentacja")
POLICIES = r"Software\Policies\TAVERON\selvix"


def menu_presety(bench, take):
    app = started(bench, **PRESETS)
    items = app.menu().items
    require("the matching preset's mark", [items[501]["checked"], items[502]["checked"]],
            [True, False])
    take(with_menu_opened(bench, lambda: app.keys("f10", "right", "right", "down")))


def dialog_preset(bench, take):
    # Slot 4 fixed by policy; the state matches none, so the first free slot
    # (5) is chosen.
    bench.reg_set("HKLM", POLICIES, "Preset4", "sz", "A=1 B=1")
    bench.reg_set("HKLM", POLICIES, "NazwaPresetu4", "sz", "Szkoła")
    try:
        app = started(bench, **dict(PRESETS, StanB=3))
        # The pointer out of the way, or the slot under it shows hovered.
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True, timeout=30,
                       env=bench.session.wine_env())
        app.command(CMD_PRESET_SAVE)
        shown = app.wait_box()
        require("the dialog's title", shown.caption, "Zapisz jako preset")
        take([shown.rect])
    finally:
        bench.probe.reg_delete_key("HKLM", POLICIES)


def open_input_menu(bench):
    """The context menu of channel B's input 1 (the focus when the window
    opens), named "Kamera"; returns the program and the rectangles of the
    window and the menu."""
    app = started(bench, NazwaWejscia1="Kamera")
    return app, with_menu_opened(bench, lambda: app.keys("shift+f10"))


def menu_input(bench, take):
    _app, rects = open_input_menu(bench)
    take(rects)


def dialog_rename(bench, take):
    app, _rects = open_input_menu(bench)
    app.keys("down", "enter")
    dialog = app.wait_box()
    require("the dialog's title", dialog.caption, "Zmień nazwę")
    take([dialog.rect])


def tray_menu(bench, take):
    app = started(bench, Zasobnik=1, StanA=3, StanB=12)
    # Minimised with the icon on, the window hides; the icon's menu is alone.
    app.sys_command("minimize")
    app.wait_until(lambda state: not state.visible, what="hidden to the icon")
    # Wine's own notification area, a window of its own, is left out.
    shown = visible_windows(bench.session)
    # A right click on the icon, as the shell reports it (version 4): the
    # program's menu loop holds the message, and the probe's send gives up
    # waiting for its answer while the menu stays open.
    x, y = TRAY_ANCHOR
    app.send_top(TRAY_MESSAGE, x | y << 16, WM_CONTEXTMENU | ICON_ID << 16, "SelvixDesktop")
    take(wait_windows(bench.session, 1, besides=shown))


def box_not_connected(bench, take):
    app = bench.start(device=None)
    box = app.wait_box()
    require("the message", box.text_lf, NOT_CONNECTED)
    take([box.rect])


def dialog(command, title, **settings):
    """A picture of the dialog a menu command opens."""
    def picture(bench, take):
        app = started(bench, **settings)
        app.command(command)
        shown = app.wait_box()
        require("the dialog's title", shown.caption, title)
        take([shown.rect])
    return picture


def installer_autostart(bench, take):
    require_packages()
    bench.launch('"%s"' % windows_path(SETUP))
    window = wait_windows(bench.session, 1)[0]
    # The welcome page, the folder page, then the start with Windows.
    next_page(bench, window, ["Return"])
    next_page(bench, window, ["Return"])
    take([window])
    cancel_wizard(bench)


def uninstaller_options(bench, take):
    require_packages()
    run_to_end(bench, '"%s" /S /AUTOSTART=none' % windows_path(SETUP), INSTALL_TIMEOUT)
    # The uninstaller goes on from a copy of itself, whose end is not waited for.
    bench.launch('"%s"' % UNINSTALLER)
    window = wait_windows(bench.session, 1)[0]
    next_page(bench, window, ["Return"])
    take([window])
    cancel_wizard(bench)
    run_to_end(bench, '"%s" /S _?=%s' % (UNINSTALLER, INSTALL_DIR), UNINSTALL_TIMEOUT)


# docs/<name>.png: what it shows, and how it is made.
PICTURES = {
    "menu-start": ('the "Start" menu, "Startuj z Windows (auto)" checked', menu_start),
    "menu-ustawienia": ('the "Ustawienia" menu, channel A disconnected and blanking on',
                        menu_ustawienia),
    "menu-serwis": ('the "Serwis" menu', menu_serwis),
    "menu-presety": ('the "Presety" menu, three presets, "1 Wykład" matching', menu_presety),
    "dialog-preset": ("Presety → Zapisz jako preset…, slot 4 fixed by policy", dialog_preset),
    "menu-input": ("an input's context menu", menu_input),
    "tray-menu": ("the notification-area icon's menu", tray_menu),
    "box-not-connected": ("the message of a start without the switch", box_not_connected),
    "dialog-remote": ("Ustawienia → Sterowanie zdalne…, on for every address, the router named, "
                      "other computers of a list allowed",
                      dialog(CMD_REMOTE_CONTROL, "Sterowanie zdalne", Zdalne=1, ZdalnySiec=1,
                             NazwaRoutera="SALA-101", ZdalniKlienci="192.168.10.0/24 10.1.2.3")),
    "dialog-hotkeys": ("Ustawienia → Skróty klawiszowe…, one combination set",
                       dialog(CMD_HOTKEYS, "Skróty klawiszowe", Skrot_A2=CTRL_ALT_2)),
    "dialog-rename": ("an input's Zmień nazwę…", dialog_rename),
    "installer-autostart": ("the installer's page of the start with Windows",
                            installer_autostart),
    "uninstaller-options": ("the uninstaller's page of the driver's uninstaller",
                            uninstaller_options),
}


def take_picture(bench, target, rects):
    """Saves the rectangles of the settled screen as `target`."""
    screenshot = bench.test_dir / "screen.png"
    settled(bench.session, rects, screenshot)
    save_picture(screenshot, rects, target)


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0], formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="pictures:\n" + "\n".join("  %-22s %s" % (name, shows)
                                          for name, (shows, _make) in PICTURES.items()))
    parser.add_argument("names", nargs="*", metavar="name",
                        help="pictures to make (default: all)")
    names = parser.parse_args().names or list(PICTURES)
    unknown = [name for name in names if name not in PICTURES]
    if unknown:
        parser.error("no picture named %s" % ", ".join(unknown))
    # The tests' own set-up of a test, used for each picture.
    bench = E2ETestCase()
    bench.setUpClass()
    bench.setUp()
    failed = []
    try:
        for name in names:
            bench.new_case(name)
            target = DOCS / (name + ".png")
            started_at = time.monotonic()
            try:
                _shows, make = PICTURES[name]
                make(bench, lambda rects: take_picture(bench, target, rects))
            except Exception as error:  # the other pictures are still made
                failed.append(name)
                print("%s: failed: %s" % (name, error), flush=True)
                continue
            print("%s (%.0f s)" % (target.relative_to(ROOT), time.monotonic() - started_at),
                  flush=True)
    finally:
        bench.end_programs()
        bench.doCleanups()
        shutdown()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
