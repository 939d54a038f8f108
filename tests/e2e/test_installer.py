"""The release packages, as users get them: build/win32/selvix-<version>-setup.exe
and selvix-<version>-win32.zip (the build's `package` target makes both).

The installer runs under 32-bit Wine in the run's own prefix, silently, the
way an administrator scripts it: what it places (files, shortcuts, registry
values, read back), that the installed program runs in auto mode with the
switch simulator, that a second install keeps the user's settings and the
autostart value, and that its silent uninstaller leaves nothing of ours
behind. Every test removes whatever of the installation is left when it ends,
so that the other tests of the run find the prefix as before. Signed
packages are made by the test that checks them, into a folder of its own,
from the same build."""

import contextlib
import os
import re
import shutil
import subprocess
import unittest
import zipfile

from app import LaunchedProcess
from harness import (RUN_KEY, SETTINGS_KEY, STARTUP_APPROVED_RUN, E2ETestCase, control_bytes,
                     windows_path)
from netsh_firewall import RULE_NAME, Firewall, our_rule
from pe_file import icon_images, version_info, without_signature
from timestamp_server import TimestampServer
from wine_session import ROOT

BUILD = ROOT / "build" / "win32"
VERSION = re.search(r"project\(selvix VERSION (\d+)\.(\d+)\.(\d+)",
                    (ROOT / "CMakeLists.txt").read_text()).groups()
VERSION_TEXT = ".".join(VERSION)
SETUP = BUILD / ("selvix-%s-setup.exe" % VERSION_TEXT)
ZIP = BUILD / ("selvix-%s-win32.zip" % VERSION_TEXT)

# Where a 32-bit prefix has the 32-bit Program Files and the Start menu of
# every user.
PROGRAM_FILES = r"C:\Program Files"
INSTALL_DIR = PROGRAM_FILES + r"\TAVERON\selvix"
EXE = INSTALL_DIR + r"\selvix.exe"
UNINSTALLER = INSTALL_DIR + r"\odinstaluj.exe"
COMMON_PROGRAMS = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"
UNINSTALL_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\selvix"
TAVERON_KEY = r"Software\TAVERON"
INSTALLED_FILES = ["CZYTAJ.txt", "odinstaluj.exe", "selvix.exe"]

# The exit codes of a run that ends without installing or uninstalling.
EXIT_CANCELLED = 2
EXIT_FOLDER_REFUSED = 3
# Windows' mark of a start-up entry the user turned off (its first byte odd).
TURNED_OFF_MARK = "030000000000000000000000"

# Rules the firewall may hold before selvix is installed, which its
# installers must leave: the user's own for the program, and one of our name
# for a copy unpacked from the zip elsewhere (as the README has it added).
OTHER_RULES = [
    {"name": "Videohub", "program": EXE, "dir": "in", "action": "allow", "protocol": "TCP",
     "localport": "9990"},
    our_rule(r"C:\Narzedzia\selvix\selvix.exe"),
]

WINE_DLL_OVERRIDES = r"Software\Wine\DllOverrides"

INSTALL_TIMEOUT = 180   # one run of the installer, under a loaded machine
UNINSTALL_TIMEOUT = 120


def require_packages():
    missing = [path.name for path in (SETUP, ZIP) if not path.exists()]
    if missing:
        raise AssertionError("%s missing: build them with `cmake --build --preset win32 "
                             "--target package`" % ", ".join(missing))


def same_program(a, b):
    """Whether two PE files' bytes are the same program, a signature aside
    (the packages carry a signed copy of the build's program when signing is
    configured)."""
    return without_signature(a) == without_signature(b)


def make_signing_certificate(folder):
    """A throw-away self-signed code-signing certificate: (PKCS#12 file,
    file with its password, the certificate as PEM)."""
    folder.mkdir(parents=True)
    key, certificate = folder / "key.pem", folder / "certificate.pem"
    pkcs12, password = folder / "signer.p12", folder / "password.txt"
    password.write_text("throw-away pass")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", str(key),
                    "-out", str(certificate), "-days", "2", "-subj", "/CN=selvix test signer",
                    "-addext", "extendedKeyUsage=codeSigning"], check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", str(key), "-in", str(certificate),
                    "-out", str(pkcs12), "-passout", "file:%s" % password],
                   check=True, capture_output=True)
    return pkcs12, password, certificate


def make_packages(folder, signing):
    """Runs CPack on the build into `folder`, with the signing environment
    `signing` ({} for none); its output."""
    env = {name: value for name, value in os.environ.items()
           if not name.startswith("SELVIX_SIGN_") and not name.lower().endswith("_proxy")}
    env.update(signing)
    done = subprocess.run(["cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(folder)],
                          env=env, capture_output=True, text=True, timeout=INSTALL_TIMEOUT)
    if done.returncode != 0:
        raise AssertionError("cpack failed:\n" + done.stdout + done.stderr)
    return done.stdout


def signature_check(path, certificate, timestamps=None):
    """(exit code, output) of osslsigncode's check of a file's signature,
    trusting the test's certificate (and timestamp server)."""
    trusted = ["-CAfile", str(certificate)]
    if timestamps is not None:
        trusted += ["-TSA-CAfile", str(timestamps)]
    done = subprocess.run(["osslsigncode", "verify"] + trusted + ["-in", str(path)],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


class ReleaseFilesTest(unittest.TestCase):
    """The package files themselves, without Wine."""

    @classmethod
    def setUpClass(cls):
        require_packages()

    def test_zip_holds_the_shipped_program_the_text_for_a_person_and_the_policies(self):
        top = "selvix-%s-win32/" % VERSION_TEXT
        with zipfile.ZipFile(ZIP) as archive:
            files = sorted(name for name in archive.namelist() if not name.endswith("/"))
            self.assertEqual(files, [top + name for name in (
                "CZYTAJ.txt", "policies/en-US/selvix.adml", "policies/pl-PL/selvix.adml",
                "policies/selvix.admx", "selvix.exe")])
            program = archive.read(top + "selvix.exe")
            text = archive.read(top + "CZYTAJ.txt")
        self.assertTrue(same_program(program, (BUILD / "selvix.exe").read_bytes()))
        # UTF-8 with its mark and Windows line ends: every Notepad shows it.
        self.assertTrue(text.startswith(b"\xef\xbb\xbf"), text[:8])
        self.assertNotRegex(text, rb"(?<!\r)\n")
        text = text.decode("utf-8-sig")
        for words in ("Przełącznik Video", "sterownik D2XX", "ftd2xx.dll", "selvix.exe uninstal",
                      "selvix-%s-setup.exe" % VERSION_TEXT, "selvix %s" % VERSION_TEXT,
                      'netsh advfirewall firewall add rule name="%s"' % RULE_NAME):
            self.assertIn(words, text)

    def test_program_and_installer_carry_the_project_version(self):
        version = tuple(int(part) for part in VERSION) + (0,)
        for path in (BUILD / "selvix.exe", SETUP):
            with self.subTest(path.name):
                info = version_info(path.read_bytes())
                self.assertEqual((info.file_version, info.product_version), (version, version))
                self.assertEqual(info.strings["ProductVersion"], VERSION_TEXT)
                self.assertEqual(info.strings["CompanyName"], "TAVERON")

    def test_installer_shows_the_programs_icon_at_every_size(self):
        # Its own file (Explorer, the download) and its windows; the
        # shortcuts and Apps and features take the program's icon.
        def sizes(path):
            return [(image.size, image.bits, image.png)
                    for image in icon_images(path.read_bytes())]
        self.assertEqual(sizes(SETUP), sizes(BUILD / "selvix.exe"))
        self.assertEqual(len(sizes(SETUP)), 8)

    def test_shipped_program_is_stripped(self):
        out = subprocess.run(["i686-w64-mingw32-objdump", "-t", str(BUILD / "selvix.exe")],
                             capture_output=True, text=True, check=True).stdout
        self.assertIn("no symbols", out)
        out = subprocess.run(["i686-w64-mingw32-objdump", "-h", str(BUILD / "selvix.exe")],
                             capture_output=True, text=True, check=True).stdout
        self.assertNotIn(".debug", out)


class InstallerTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        require_packages()
        super().setUpClass()

    def setUp(self):
        super().setUp()
        folders = self.probe.folders()
        self.desktop_link = folders["desktop"] + r"\selvix.lnk"
        self.public_desktop_link = folders["public_desktop"] + r"\selvix.lnk"
        self.start_menu_link = COMMON_PROGRAMS + r"\selvix.lnk"
        self.links = [self.desktop_link, self.public_desktop_link, self.start_menu_link]
        self.addCleanup(self.remove_installation)

    # The installation, seen from outside ------------------------------------------

    def unix(self, path):
        return self.session.unix_path(path)

    def traces(self, settings=True):
        """Everything of ours in the prefix, but the settings key's parent:
        files, folders, shortcuts, keys and values, as short descriptions
        (without the settings key when `settings` is false)."""
        found = []
        for path in [PROGRAM_FILES + r"\TAVERON"] + self.links:
            if self.unix(path).exists():
                found.append(path)
        keys = [("HKLM", UNINSTALL_KEY)] + ([("HKCU", SETTINGS_KEY)] if settings else [])
        for root, key in keys:
            if self.probe.reg_key_exists(root, key):
                found.append("%s\\%s" % (root, key))
        if self.run_value() is not None:
            found.append("HKLM\\%s\\selvix" % RUN_KEY)
        if self.startup_mark() is not None:
            found.append("HKLM\\%s\\selvix" % STARTUP_APPROVED_RUN)
        return found

    def run_value(self):
        return self.reg_get("HKLM", RUN_KEY, "selvix")

    def startup_mark(self):
        return self.reg_get("HKLM", STARTUP_APPROVED_RUN, "selvix")

    def installed_files(self):
        folder = self.unix(INSTALL_DIR)
        return sorted(os.listdir(folder)) if folder.is_dir() else []

    def remove_installation(self):
        """Whatever of the installation is left, removed from outside."""
        self.end_programs()
        shutil.rmtree(self.unix(PROGRAM_FILES + r"\TAVERON"), ignore_errors=True)
        for link in self.links:
            self.unix(link).unlink(missing_ok=True)
        self.probe.reg_delete_key("HKLM", UNINSTALL_KEY)
        self.reset_registry()

    # Running the installer and the uninstaller ----------------------------------------

    def run_windows_program(self, command_line, timeout, env=None):
        """Starts a command line in the prefix and waits for its end; its
        exit code."""
        words = ["launch", command_line, self.probe.folders()["system"]]
        for name, value in (env or {}).items():
            words += ["--env", "%s=%s" % (name, value)]
        process = LaunchedProcess(self.probe, self.probe.run(*words)["pid"])
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.fail("%s still running after %ss" % (command_line, timeout))

    def install(self, *options, setup=SETUP, env=None):
        """Runs the installer with `options`; its exit code."""
        command = " ".join(['"%s"' % windows_path(setup)] + list(options))
        return self.run_windows_program(command, INSTALL_TIMEOUT, env)

    def place_netsh(self):
        """Puts the stand-in in the place of the system folder's netsh.exe,
        until the test ends; its Windows path. Under stand_in_env() it logs
        the runs of netsh."""
        netsh = self.probe.folders()["system"] + r"\netsh.exe"
        self.place_stand_in(netsh)
        # Wine runs its own program of that name, not the file, unless told.
        self.reg_set("HKCU", WINE_DLL_OVERRIDES, "netsh.exe", "sz", "native")
        self.addCleanup(self.reg_delete_value, "HKCU", WINE_DLL_OVERRIDES, "netsh.exe")
        return netsh

    def firewall_after(self, firewall, netsh, step):
        """Runs `step` (a callable) and plays the netsh commands it ran on
        `firewall`; its rules."""
        seen = len(self.stand_in_runs())
        step()
        return firewall.replay(self.stand_in_runs()[seen:], netsh)

    def uninstall_silently(self, env=None):
        """Runs the uninstall command that "Apps and features" keeps for a
        quiet uninstall, and waits until nothing of ours is left (the
        uninstaller goes on from a copy of itself after its first process
        has ended); returns what is left at the deadline."""
        kind, command = self.reg_get("HKLM", UNINSTALL_KEY, "QuietUninstallString")
        self.assertEqual(kind, "sz")
        self.assertEqual(self.run_windows_program(command, UNINSTALL_TIMEOUT, env), 0)
        return self.wait_for(self.traces, lambda left: left == [], UNINSTALL_TIMEOUT)

    def assert_link_to_program(self, link):
        data = self.unix(link).read_bytes()
        self.assertTrue(data.startswith(b"L\0\0\0"), "%s is not a shortcut" % link)
        self.assertTrue(EXE.encode("ascii").lower() in data.lower()
                        or EXE.encode("utf-16-le").lower() in data.lower(),
                        "%s does not lead to %s" % (link, EXE))

    # Tests -----------------------------------------------------------------------------

    def test_silent_install_run_second_install_and_silent_uninstall(self):
        self.assertEqual(self.traces(), [], "the prefix must start without an installation")

        self.assertEqual(self.install("/S", "/AUTOSTART=auto"), 0)

        # The files, the program being the build's.
        self.assertEqual(self.installed_files(), INSTALLED_FILES)
        self.assertTrue(same_program(self.unix(EXE).read_bytes(), (BUILD / "selvix.exe").read_bytes()))
        # The shortcuts for every user: in the Start menu and on the Public
        # desktop, none on the desktop of the account that installs.
        self.assert_link_to_program(self.public_desktop_link)
        self.assert_link_to_program(self.start_menu_link)
        self.assertFalse(self.unix(self.desktop_link).exists())
        # "Apps and features".
        entry = self.reg_list("HKLM", UNINSTALL_KEY)
        folder_kb = sum(p.stat().st_size for p in self.unix(INSTALL_DIR).iterdir()) // 1024
        self.assertEqual(entry, {
            "DisplayName": ("sz", "Przełącznik Video selvix"),
            "DisplayVersion": ("sz", VERSION_TEXT),
            "Publisher": ("sz", "TAVERON"),
            "DisplayIcon": ("sz", EXE + ",0"),
            "InstallLocation": ("sz", INSTALL_DIR),
            "EstimatedSize": ("dword", folder_kb),
            "NoModify": ("dword", 1),
            "NoRepair": ("dword", 1),
            "UninstallString": ("sz", '"%s"' % UNINSTALLER),
            "QuietUninstallString": ("sz", '"%s" /S' % UNINSTALLER),
        })
        # The automatic form, exactly as the program writes it.
        self.assertEqual(self.run_value(), ("sz", '"%s" auto' % EXE))

        # Windows starts the installed program at logon from that value: it
        # sets the switch to the stored state and ends without a window.
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 12)
        self.place_file(INSTALL_DIR + r"\ftd2xx.dll", self.session.config.simulator_dll.read_bytes())
        started = self.launch(self.run_value()[1])
        seen = started.observe_until_exit()
        self.assertEqual((seen.exit_code, seen.window_ever_visible, seen.boxes), (0, False, []))
        self.assertEqual(self.log.write_bytes(), control_bytes([(3, 1), (3, 12)]))
        settings = self.reg_list("HKCU", SETTINGS_KEY)
        self.assertEqual(len(settings), 6, settings)  # the stored two and the defaults

        # Installing over it replaces the program and keeps the settings and
        # the autostart value.
        self.unix(EXE).write_bytes(b"MZ an older selvix.exe")
        self.assertEqual(self.install("/S"), 0)
        self.assertTrue(same_program(self.unix(EXE).read_bytes(), (BUILD / "selvix.exe").read_bytes()))
        self.assertEqual(self.reg_list("HKCU", SETTINGS_KEY), settings)
        self.assertEqual(self.run_value(), ("sz", '"%s" auto' % EXE))
        self.assertEqual(self.reg_get("HKLM", UNINSTALL_KEY, "DisplayVersion"), ("sz", VERSION_TEXT))

        # Silent uninstall: nothing of ours is left but the settings' parent
        # key (the shortcuts included, and one that an earlier version put on
        # the uninstalling user's desktop), and the program's own uninstall
        # mode (which deletes MProg.exe and starts the driver's uninstaller)
        # does not run.
        self.unix(self.desktop_link).write_bytes(self.unix(self.public_desktop_link).read_bytes())
        self.remove_placed_files()
        folders = self.probe.folders()
        mprog = folders["windows"] + r"\MProg.exe"
        driver_uninstaller = folders["system"] + r"\FTDIUNIN.EXE"
        self.place_stand_in(mprog)
        self.place_stand_in(driver_uninstaller)
        self.place_file(folders["system"] + r"\FTD2XXUN.INI", b"[Uninstall]\r\n")
        # Windows' mark of the entry goes with it.
        self.reg_set("HKLM", STARTUP_APPROVED_RUN, "selvix", "binary", TURNED_OFF_MARK)
        self.assertEqual(self.uninstall_silently(env=self.stand_in_env()), [])
        self.assertTrue(self.probe.reg_key_exists("HKCU", TAVERON_KEY))
        self.assertIsNotNone(self.probe.file_attributes(mprog))
        self.assertEqual(self.stand_in_runs(), [])

    def test_autostart_option_writes_the_programs_own_forms_or_keeps_the_value(self):
        plain, auto = '"%s"' % EXE, '"%s" auto' % EXE
        other = '"C:\\Other place\\selvix.exe" auto'
        cases = [
            # installer options, Run value before, Run value after; Windows'
            # turned-off mark of the entry, set before, stays after (turning
            # a form on clears it, as the program does; turning off keeps it)
            (["/AUTOSTART=window"], None, plain, False),
            (["/AUTOSTART=auto"], plain, auto, False),
            (["/AUTOSTART=none"], auto, None, True),
            ([], other, other, True),
            ([], None, None, True),
        ]
        for options, before, after, mark_stays in cases:
            with self.subTest(options=options, before=before):
                if before is None:
                    self.reg_delete_value("HKLM", RUN_KEY, "selvix")
                else:
                    self.reg_set("HKLM", RUN_KEY, "selvix", "sz", before)
                self.reg_set("HKLM", STARTUP_APPROVED_RUN, "selvix", "binary", TURNED_OFF_MARK)
                self.assertEqual(self.install("/S", *options), 0)
                self.assertEqual(self.installed_files(), INSTALLED_FILES)
                self.assertEqual(self.run_value(), None if after is None else ("sz", after))
                self.assertEqual(self.startup_mark() is not None, mark_stays)

    def test_refused_installs_place_nothing(self):
        cases = [
            # why, installer options, how a copy of the program runs (None:
            # none runs), the exit code
            ("unknown autostart choice", ["/S", "/AUTOSTART=sometimes"], None, EXIT_CANCELLED),
            ("unknown firewall choice", ["/S", "/FIREWALLRULE=yes"], None, EXIT_CANCELLED),
            ("the program runs", ["/S", "/AUTOSTART=auto"], "here", EXIT_CANCELLED),
            # Its mutex exists but may not be opened.
            ("the program runs under another token", ["/S"], "another token", EXIT_CANCELLED),
            # Only below Program Files, however the folder is written.
            ("a folder outside Program Files", ["/S", r"/D=C:\selvix"], None, EXIT_FOLDER_REFUSED),
            ("a folder that leaves Program Files", ["/S", r"/D=%s\..\selvix" % PROGRAM_FILES],
             None, EXIT_FOLDER_REFUSED),
            ("Program Files itself", ["/S", "/D=" + PROGRAM_FILES], None, EXIT_FOLDER_REFUSED),
            ("a folder beside Program Files", ["/S", "/D=%s x86\\selvix" % PROGRAM_FILES], None,
             EXIT_FOLDER_REFUSED),
        ]
        for name, options, running, exit_code in cases:
            with self.subTest(name), contextlib.ExitStack() as stack:
                self.new_case(name)
                if running == "here":
                    app = self.start()
                    app.wait_window()
                elif running == "another token":
                    stack.enter_context(self.holding("selvix.exe", "denied-mutex"))
                # A silent installer never waits on a message box: it ends,
                # with the exit code that says why.
                self.assertEqual(self.install(*options), exit_code)
                # (A running program has written its settings itself.)
                self.assertEqual(self.traces(settings=False), [])
                self.assertFalse(self.unix(r"C:\selvix").exists())

    def test_firewall_rule_one_for_the_installed_program_and_removed_with_it(self):
        netsh, env = self.place_netsh(), self.stand_in_env()
        firewall = Firewall(OTHER_RULES)
        ours = our_rule(EXE)
        cases = [
            # installer options, the rules after it: an install over one
            # replaces the rule, /FIREWALLRULE=0 leaves none of ours
            (["/S", "/AUTOSTART=none"], OTHER_RULES + [ours]),
            (["/S"], OTHER_RULES + [ours]),
            (["/S", "/FIREWALLRULE=0"], OTHER_RULES),
            (["/S", "/FIREWALLRULE=1"], OTHER_RULES + [ours]),
        ]
        for options, rules in cases:
            with self.subTest(options=options):
                def install():
                    self.assertEqual(self.install(*options, env=env), 0)
                self.assertEqual(self.firewall_after(firewall, netsh, install), rules)
                self.assertEqual(self.installed_files(), INSTALLED_FILES)

        def uninstall():
            self.assertEqual(self.uninstall_silently(env=env), [])
        self.assertEqual(self.firewall_after(firewall, netsh, uninstall), OTHER_RULES)

    def test_a_netsh_that_fails_fails_no_install_or_uninstall(self):
        # netsh ends with 1 when the firewall refuses (or has no rule to delete).
        self.place_netsh()
        env = dict(self.stand_in_env(), SELVIX_STANDIN_EXIT="1")
        self.assertEqual(self.install("/S", "/AUTOSTART=window", env=env), 0)
        self.assertEqual(self.installed_files(), INSTALLED_FILES)
        self.assertEqual(self.run_value(), ("sz", '"%s"' % EXE))
        self.assertEqual(self.uninstall_silently(env), [])
        self.assertEqual([run.words[3] for run in self.stand_in_runs()], ["delete", "add", "delete"])

    def test_a_folder_below_program_files_is_taken_in_any_spelling(self):
        folder = PROGRAM_FILES + r"\Other\selvix"
        self.addCleanup(shutil.rmtree, self.unix(PROGRAM_FILES + r"\Other"), True)
        self.assertEqual(self.install("/S", "/AUTOSTART=window", "/D=" + folder.lower()), 0)
        self.assertEqual(sorted(os.listdir(self.unix(folder))), INSTALLED_FILES)
        kind, data = self.run_value()
        self.assertEqual(data.lower(), '"%s\\selvix.exe"' % folder.lower())
        self.assertEqual(self.uninstall_silently(), [])

    def test_install_and_uninstall_over_a_copy_running_elsewhere_change_nothing(self):
        # A copy in another session (another user's, a remote desktop) has
        # its instance mutex out of sight; Windows keeps its file from being
        # written, as the probe does here.
        self.assertEqual(self.install("/S", "/AUTOSTART=none"), 0)
        self.unix(EXE).write_bytes(b"MZ an older selvix.exe")
        self.reg_set("HKLM", UNINSTALL_KEY, "DisplayVersion", "sz", "0.9")
        before = self.traces()
        with self.holding(EXE, "file"):
            self.assertEqual(self.install("/S", "/AUTOSTART=auto"), EXIT_CANCELLED)
            self.assertEqual(self.unix(EXE).read_bytes(), b"MZ an older selvix.exe")
            self.assertEqual(self.reg_get("HKLM", UNINSTALL_KEY, "DisplayVersion"), ("sz", "0.9"))
            self.assertIsNone(self.run_value())

            # The uninstaller run in place (_?=), which is how a script gets
            # its exit code: the uninstaller otherwise goes on from a copy of
            # itself after its first process has ended with 0.
            command = '"%s" /S _?=%s' % (UNINSTALLER, INSTALL_DIR)
            self.assertEqual(self.run_windows_program(command, UNINSTALL_TIMEOUT), EXIT_CANCELLED)
            self.assertEqual(self.traces(), before)
            self.assertEqual(self.installed_files(), INSTALLED_FILES)
        self.assertEqual(self.uninstall_silently(), [])

    def test_signed_packages_carry_sha256_signatures_and_unsigned_ones_say_so(self):
        folder = self.test_dir / "signing"
        pkcs12, password, certificate = make_signing_certificate(folder / "certificate")
        output = make_packages(folder / "unsigned", {})
        self.assertEqual(output.count("package not signed"), 2, output)
        code, checked = signature_check(folder / "unsigned" / SETUP.name, certificate)
        self.assertNotEqual(code, 0)
        self.assertIn("No signature found", checked)

        # Signed without a timestamp: the build says so.
        output = make_packages(folder / "no-timestamp", {"SELVIX_SIGN_PKCS12": str(pkcs12),
                                                         "SELVIX_SIGN_PASSWORD_FILE": str(password)})
        self.assertEqual(output.count("package signed with "), 2, output)
        self.assertEqual(output.count("signed without a timestamp"), 2, output)

        signed = folder / "signed"
        with TimestampServer(folder / "timestamps") as timestamps:
            output = make_packages(signed, {"SELVIX_SIGN_PKCS12": str(pkcs12),
                                            "SELVIX_SIGN_PASSWORD_FILE": str(password),
                                            "SELVIX_SIGN_TIMESTAMP_URL": timestamps.url})
        self.assertEqual(output.count("package signed with "), 2, output)
        self.assertNotIn("without a timestamp", output)
        with zipfile.ZipFile(signed / ZIP.name) as archive:
            (signed / "from-zip.exe").write_bytes(
                archive.read("selvix-%s-win32/selvix.exe" % VERSION_TEXT))
        self.assertTrue(same_program((signed / "from-zip.exe").read_bytes(),
                                     (BUILD / "selvix.exe").read_bytes()))
        # The uninstaller is signed as the installer is made; it is seen
        # where the installer puts it.
        self.assertEqual(self.install("/S", setup=signed / SETUP.name), 0)
        for path in (signed / SETUP.name, signed / "from-zip.exe", self.unix(UNINSTALLER),
                     self.unix(EXE)):
            with self.subTest(path.name):
                code, checked = signature_check(path, certificate, timestamps.certificate)
                self.assertEqual(code, 0, checked)
                self.assertIn("Subject: /CN=selvix test signer", checked)
                self.assertIn("Message digest algorithm  : SHA256", checked)
                self.assertIn("Timestamp Server Signature verification: ok", checked)
                self.assertIn("Signature verification: ok", checked)


if __name__ == "__main__":
    unittest.main()
