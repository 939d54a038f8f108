"""The MSI, build/win32/selvix-<version>.msi, as deployment tools run it:
quiet installs under Wine's msiexec with the public properties (the Run
value and the machine-wide defaults written, the installed program's auto
start sending its bytes), a major upgrade that keeps the users' settings and
a downgrade refused, a quiet uninstall that leaves nothing of ours, the
firewall's rule through the netsh commands it runs, and the two installers
refusing each other's installation. Every test removes what is left of an
installation when it ends."""

import shutil
import subprocess
import unittest

import test_installer
from harness import RUN_KEY, SETTINGS_KEY, E2ETestCase, control_bytes, windows_path
from netsh_firewall import Firewall, our_rule
from test_installer import (BUILD, EXE, INSTALL_DIR, INSTALL_TIMEOUT, OTHER_RULES, PROGRAM_FILES,
                            SETUP, UNINSTALL_KEY, VERSION_TEXT, same_program)

MSI = BUILD / ("selvix-%s.msi" % VERSION_TEXT)
ARP_KEY = r"Software\Microsoft\Windows\CurrentVersion\Uninstall"
MSI_FILES = ["CZYTAJ.txt", "selvix.exe"]


def msi_rows(path, table):
    """The rows of one of the MSI's tables, read with msitools: {the first
    column: the other columns}."""
    export = subprocess.run(["msiinfo", "export", str(path), table], capture_output=True,
                            text=True, check=True).stdout
    rows = [line.split("\t") for line in export.splitlines()[3:]]
    return {row[0]: row[1:] for row in rows}


def msi_property(path, name):
    """A property of the MSI's Property table."""
    properties = msi_rows(path, "Property")
    if name not in properties:
        raise AssertionError("%s has no property %s" % (path.name, name))
    return properties[name][0]


def newer_copy(folder, version, product_code):
    """A copy of the MSI that says it is `version`, with its own product
    code, as the next release would be."""
    folder.mkdir(parents=True, exist_ok=True)
    copy = folder / ("selvix-%s.msi" % version)
    shutil.copyfile(MSI, copy)
    queries = ["UPDATE `Property` SET `Value` = '%s' WHERE `Property` = '%s'" % (value, name)
               for name, value in (("ProductVersion", version), ("ProductCode", product_code))]
    # Its upgrade rows as a build of that version has them: older versions
    # replaced, newer ones refused (versions are part of the rows' key).
    upgrade_code = msi_property(MSI, "UpgradeCode")
    queries += ["DELETE FROM `Upgrade`",
                "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) "
                "VALUES ('%s', '%s', 1, 'WIX_UPGRADE_DETECTED')" % (upgrade_code, version),
                "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `Attributes`, `ActionProperty`) "
                "VALUES ('%s', '%s', 2, 'WIX_DOWNGRADE_DETECTED')" % (upgrade_code, version)]
    for query in queries:
        subprocess.run(["msibuild", str(copy), "-q", query], check=True, capture_output=True)
    return copy


class MsiTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        if not MSI.exists():
            raise AssertionError("%s missing: build it with `cmake --build --preset win32 "
                                 "--target package`" % MSI.name)
        super().setUpClass()

    def setUp(self):
        super().setUp()
        folders = self.probe.folders()
        self.desktops = [folders["desktop"], folders["public_desktop"]]
        # The MSI is per machine (ALLUSERS=1): Windows puts its shortcuts in
        # the Start menu of every user and on the Public desktop. Wine's
        # msiexec puts those of any package in the installing user's own
        # folders; the tests look for them there, and check the package's
        # side (per machine, the two folders' standard names) on its own.
        profile = folders["desktop"].rsplit("\\", 1)[0]
        self.start_menu_link = (profile + r"\AppData\Roaming\Microsoft\Windows"
                                r"\Start Menu\Programs\selvix.lnk")
        self.links = [folders["desktop"] + r"\selvix.lnk", self.start_menu_link]
        self.addCleanup(self.remove_installation)

    # The same outside view and the same way of running a Windows program as
    # the installer's tests.
    unix = test_installer.InstallerTest.unix
    run_windows_program = test_installer.InstallerTest.run_windows_program
    installed_files = test_installer.InstallerTest.installed_files
    assert_link_to_program = test_installer.InstallerTest.assert_link_to_program
    place_netsh = test_installer.InstallerTest.place_netsh
    firewall_after = test_installer.InstallerTest.firewall_after

    def msiexec(self, *arguments, env=None):
        """Runs Wine's msiexec with `arguments`; its exit code."""
        return self.run_windows_program(" ".join(["msiexec"] + list(arguments)), INSTALL_TIMEOUT,
                                        env)

    def install(self, package=MSI, *properties, env=None):
        return self.msiexec("/i", '"%s"' % windows_path(package), "/qn", *properties, env=env)

    def uninstall(self, product_code, *properties, env=None):
        return self.msiexec("/x", product_code, "/qn", *properties, env=env)

    def arp_entry(self, product_code):
        return self.reg_list("HKLM", ARP_KEY + "\\" + product_code)

    def machine_defaults(self):
        return {name: value for name, value in self.reg_list("HKLM", SETTINGS_KEY).items()}

    def traces(self):
        """Everything of ours in the prefix (the settings' parent key aside)."""
        found = [path for path in [INSTALL_DIR] + self.links if self.unix(path).exists()]
        for root, key in (("HKLM", SETTINGS_KEY), ("HKCU", SETTINGS_KEY)):
            if self.probe.reg_key_exists(root, key):
                found.append("%s\\%s" % (root, key))
        if self.reg_get("HKLM", RUN_KEY, "selvix") is not None:
            found.append("Run value")
        return found

    def remove_installation(self):
        self.end_programs()
        for code in self.product_codes():
            self.uninstall(code)
        shutil.rmtree(self.unix(INSTALL_DIR), ignore_errors=True)
        for link in self.links:
            self.unix(link).unlink(missing_ok=True)
        self.restore_desktops()
        self.probe.reg_delete_key("HKLM", SETTINGS_KEY)
        self.probe.reg_delete_key("HKLM", UNINSTALL_KEY)
        self.reset_registry()

    def restore_desktops(self):
        """Wine's msiexec removes a desktop folder that its uninstall leaves
        empty; the probe and the other tests need them."""
        for desktop in self.desktops:
            self.unix(desktop).mkdir(parents=True, exist_ok=True)

    def product_codes(self):
        """The product codes of selvix's MSI installations in Apps and features."""
        return [code for code in getattr(self, "_codes", [])
                if self.probe.reg_key_exists("HKLM", ARP_KEY + "\\" + code)]

    def remember(self, *codes):
        self._codes = list(getattr(self, "_codes", [])) + list(codes)

    # Tests -----------------------------------------------------------------------------

    def test_the_package_is_per_machine_with_shortcuts_in_the_shared_folders(self):
        self.assertEqual(msi_property(MSI, "ALLUSERS"), "1")
        folders = sorted(row[0] for row in msi_rows(MSI, "Shortcut").values())
        self.assertEqual(folders, ["DesktopFolder", "ProgramMenuFolder"])

    def test_the_firewall_actions_run_netsh_as_windows_needs_them(self):
        # What Wine's msiexec does not enforce: each action runs a program
        # by its full path (type 34), waited for with its exit code ignored,
        # deferred and not impersonated (as LocalSystem, which may change the
        # firewall), in a folder that is always there (the drive's root);
        # both between InstallInitialize and InstallFinalize, the old rule
        # removed before the files, the new one added after them.
        actions = msi_rows(MSI, "CustomAction")
        directories = msi_rows(MSI, "Directory")
        sequence = {action: int(row[1])
                    for action, row in msi_rows(MSI, "InstallExecuteSequence").items()}
        continue_, in_script, no_impersonation = 0x40, 0x400, 0x800
        for action in ("RemoveFirewallRule", "AddFirewallRule"):
            with self.subTest(action):
                kind, folder, _command = actions[action][:3]
                self.assertEqual(int(kind), 34 | continue_ | in_script | no_impersonation)
                self.assertEqual(directories[folder][0], "", "%s is not the root" % folder)
        order = sorted(("InstallInitialize", "RemoveFirewallRule", "RemoveFiles", "InstallFiles",
                        "AddFirewallRule", "InstallFinalize"), key=sequence.get)
        self.assertEqual(order, ["InstallInitialize", "RemoveFirewallRule", "RemoveFiles",
                                 "InstallFiles", "AddFirewallRule", "InstallFinalize"])

    def test_quiet_install_with_properties_then_auto_start_then_quiet_uninstall(self):
        code = msi_property(MSI, "ProductCode")
        self.remember(code)
        self.assertEqual(self.traces(), [], "the prefix must start without an installation")

        self.assertEqual(self.install(MSI, "AUTOSTART=auto", "REMOTE=1", "REMOTEPORT=9991"), 0)

        self.assertEqual(self.installed_files(), MSI_FILES)
        self.assertTrue(same_program(self.unix(EXE).read_bytes(),
                                     (BUILD / "selvix.exe").read_bytes()))
        for link in self.links:
            self.assert_link_to_program(link)
        entry = self.arp_entry(code)
        self.assertEqual((entry["Publisher"], entry["DisplayVersion"]),
                         (("sz", "TAVERON"), ("sz", VERSION_TEXT)))
        self.assertEqual(self.reg_get("HKLM", RUN_KEY, "selvix"), ("sz", '"%s" auto' % EXE))
        self.assertEqual(self.machine_defaults(), {"Zdalne": ("dword", 1),
                                                   "ZdalnyPort": ("dword", 9991)})

        # The installed program's auto start, as Windows runs it at log-on.
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 3)
        self.reg_set("HKCU", SETTINGS_KEY, "StanB", "dword", 12)
        self.place_file(INSTALL_DIR + r"\ftd2xx.dll",
                        self.session.config.simulator_dll.read_bytes())
        started = self.launch(self.reg_get("HKLM", RUN_KEY, "selvix")[1])
        seen = started.observe_until_exit()
        self.assertEqual((seen.exit_code, seen.window_ever_visible, seen.boxes), (0, False, []))
        self.assertEqual(self.log.write_bytes(), control_bytes([(3, 1), (3, 12)]))
        self.remove_placed_files()

        # A quiet uninstall leaves nothing of ours but the users' settings
        # (deployment tools uninstall as SYSTEM, whose own settings there
        # are none).
        self.assertEqual(self.uninstall(code), 0)
        self.assertEqual(self.traces(), ["HKCU\\" + SETTINGS_KEY])
        self.assertIsNone(self.arp_entry(code), "the Apps and features entry is gone")

    def test_a_newer_version_replaces_the_older_keeping_settings_and_an_older_is_refused(self):
        old_code = msi_property(MSI, "ProductCode")
        new_code = "{0B5C7D2E-4F61-4A38-9C07-8E2D1F3A6B59}"
        newer = newer_copy(self.test_dir / "next", "1.0.1", new_code)
        self.remember(old_code, new_code)

        self.assertEqual(self.install(MSI, "AUTOSTART=window"), 0)
        self.reg_set("HKCU", SETTINGS_KEY, "StanA", "dword", 4)
        self.reg_set("HKCU", SETTINGS_KEY, "Wygaszenie", "dword", 1)
        settings = self.reg_list("HKCU", SETTINGS_KEY)

        self.assertEqual(self.install(newer, "AUTOSTART=window"), 0)
        self.assertEqual(self.product_codes(), [new_code], "the older version is gone")
        self.assertEqual(self.arp_entry(new_code)["DisplayVersion"], ("sz", "1.0.1"))
        self.assertEqual(self.installed_files(), MSI_FILES)
        self.assertEqual(self.reg_list("HKCU", SETTINGS_KEY), settings)
        self.assertEqual(self.reg_get("HKLM", RUN_KEY, "selvix"), ("sz", '"%s"' % EXE))

        # Over the newer one, the older stops and changes nothing.
        self.assertNotEqual(self.install(MSI, "AUTOSTART=auto"), 0)
        self.assertEqual(self.product_codes(), [new_code])
        self.assertEqual(self.reg_get("HKLM", RUN_KEY, "selvix"), ("sz", '"%s"' % EXE))

    def test_firewall_rule_one_for_the_installed_program_kept_by_an_upgrade_removed_with_it(self):
        netsh, env = self.place_netsh(), self.stand_in_env()
        firewall = Firewall(OTHER_RULES)
        ours = our_rule(EXE)
        old_code = msi_property(MSI, "ProductCode")
        new_code = "{0B5C7D2E-4F61-4A38-9C07-8E2D1F3A6B59}"
        newer = '"%s"' % windows_path(newer_copy(self.test_dir / "next", "1.0.1", new_code))
        older = '"%s"' % windows_path(MSI)
        self.remember(old_code, new_code)
        cases = [
            # what is run (msiexec's arguments), the rules after it
            ("install", ["/i", older, "/qn"], OTHER_RULES + [ours]),
            ("upgrade", ["/i", newer, "/qn"], OTHER_RULES + [ours]),
            # An upgrade that removes the old version after installing the
            # new one leaves the new one's rule.
            ("removed by an upgrade",
             ["/x", new_code, "/qn", "UPGRADINGPRODUCTCODE=" + old_code], OTHER_RULES + [ours]),
            ("install without the rule", ["/i", older, "/qn", "FIREWALLRULE=0"], OTHER_RULES),
            ("uninstall", ["/x", old_code, "/qn"], OTHER_RULES),
            ("install again", ["/i", older, "/qn", "FIREWALLRULE=1"], OTHER_RULES + [ours]),
            ("uninstall again", ["/x", old_code, "/qn"], OTHER_RULES),
        ]
        for name, arguments, rules in cases:
            with self.subTest(name):
                def run():
                    self.assertEqual(self.msiexec(*arguments, env=env), 0)
                    self.restore_desktops()
                self.assertEqual(self.firewall_after(firewall, netsh, run), rules)

    def test_a_netsh_that_fails_fails_no_install_or_uninstall(self):
        code = msi_property(MSI, "ProductCode")
        self.remember(code)
        self.place_netsh()
        env = dict(self.stand_in_env(), SELVIX_STANDIN_EXIT="1")
        self.assertEqual(self.install(MSI, "AUTOSTART=window", env=env), 0)
        self.assertEqual(self.installed_files(), MSI_FILES)
        self.assertEqual(self.uninstall(code, env=env), 0)
        self.restore_desktops()
        self.assertEqual(self.traces(), [])
        self.assertEqual([run.words[3] for run in self.stand_in_runs()], ["delete", "add", "delete"])

    def test_a_property_out_of_range_is_refused_and_places_nothing(self):
        self.remember(msi_property(MSI, "ProductCode"))
        for properties in (["AUTOSTART=sometimes"], ["REMOTEPORT=70000"], ["REMOTE=2"],
                           ["FIREWALLRULE=yes"], [r'INSTALLDIR="C:\selvix"']):
            with self.subTest(properties=properties):
                self.assertNotEqual(self.install(MSI, *properties), 0)
                self.assertEqual(self.traces(), [])

    def test_installdir_is_taken_only_as_the_default_folder(self):
        code = msi_property(MSI, "ProductCode")
        self.remember(code)
        # A condition compares text: a folder that leaves Program Files by
        # ".." is refused with every other folder but the program's own.
        for folder in (PROGRAM_FILES + r"\..\users\Public\selvix-dd" + "\\",
                       PROGRAM_FILES + r"\..\users\Public\selvix-dd",
                       PROGRAM_FILES + r"\TAVERON\selvix\..\..\..\selvix-dd" + "\\",
                       PROGRAM_FILES + r"\selvix-inny" + "\\",
                       PROGRAM_FILES + "\\"):
            with self.subTest(folder=folder):
                self.assertNotEqual(self.install(MSI, 'INSTALLDIR="%s"' % folder, "AUTOSTART=auto"),
                                    0)
                self.assertEqual(self.traces(), [])
                self.assertFalse(self.unix(r"C:\users\Public\selvix-dd").exists())
                self.assertFalse(self.unix(r"C:\selvix-dd").exists())
                self.assertFalse(self.unix(PROGRAM_FILES + r"\selvix-inny").exists())
                self.assertEqual(self.product_codes(), [])

        # The program's own folder, given as the installer names it, installs.
        self.assertEqual(self.install(MSI, 'INSTALLDIR="%s\\"' % INSTALL_DIR.lower(),
                                      "AUTOSTART=auto"), 0)
        self.assertEqual(self.installed_files(), MSI_FILES)
        self.assertEqual(self.reg_get("HKLM", RUN_KEY, "selvix")[1].lower(),
                         ('"%s" auto' % EXE).lower())
        self.remove_installation()

        # With its user interface, the install's own sequence sets INSTALLDIR
        # to that folder before the execution checks it.
        self.assertEqual(self.msiexec("/i", '"%s"' % windows_path(MSI), "/qr"), 0)
        self.assertEqual(self.installed_files(), MSI_FILES)

    def test_the_two_installers_refuse_each_others_installation(self):
        code = msi_property(MSI, "ProductCode")
        self.remember(code)
        # Installed by selvix-setup.exe: the MSI stops and changes nothing.
        self.assertEqual(self.run_windows_program('"%s" /S' % windows_path(SETUP),
                                                  INSTALL_TIMEOUT), 0)
        self.assertNotEqual(self.install(MSI, "AUTOSTART=auto"), 0)
        self.assertEqual(self.product_codes(), [])
        self.assertIsNone(self.reg_get("HKLM", RUN_KEY, "selvix"))
        self.remove_installation()

        # Installed by the MSI: selvix-setup.exe stops and changes nothing.
        self.assertEqual(self.install(MSI), 0)
        self.assertEqual(self.run_windows_program('"%s" /S /AUTOSTART=auto'
                                                     % windows_path(SETUP), INSTALL_TIMEOUT), 4)
        self.assertFalse(self.probe.reg_key_exists("HKLM", UNINSTALL_KEY))
        self.assertIsNone(self.reg_get("HKLM", RUN_KEY, "selvix"))


if __name__ == "__main__":
    unittest.main()
