// The names the outside world relies on: the registry's keys and values, the
// command line, the instance mutex, the USB descriptions and the files of the
// USB controller's vendor. Stored settings, the autostart entry, the driver
// and the installer depend on them, so they never change.
//
// The installer takes its copies from this file (cmake/packaging reads the
// lines marked "installer:"), so each of those stays one line of the form
// `inline constexpr char kName[] = "text";`.
#pragma once

namespace selvix::names {

// Registry, per user: the settings key and its six values.
inline constexpr char kSettingsKey[] = "Software\\TAVERON\\selvix";  // installer: SETTINGS_KEY
// Registry, per machine: an organisation's policies (Group Policy), read only.
inline constexpr char kPolicyKey[] = "Software\\Policies\\TAVERON\\selvix";  // installer: POLICY_KEY
inline constexpr char kValueBlanking[] = "Wygaszenie";
inline constexpr char kValueTogether[] = "Razem";
inline constexpr char kValueStanA[] = "StanA";
inline constexpr char kValueStanB[] = "StanB";
inline constexpr char kValueTop[] = "Pozycja_gora";
inline constexpr char kValueLeft[] = "Pozycja_lewo";
// The router-control server: on (REG_DWORD 0/1), its port (1-65535), and
// whether it listens on every address (1) or on the loopback address only.
inline constexpr char kValueRemote[] = "Zdalne";
inline constexpr char kValueRemotePort[] = "ZdalnyPort";
inline constexpr char kValueRemoteNetwork[] = "ZdalnySiec";
// The clients it lets in, REG_SZ (settings/allowed_clients.h); empty: anyone.
inline constexpr char kValueRemoteClients[] = "ZdalniKlienci";
// Whether the server, listening on every address, announces itself on the
// network (REG_DWORD 0/1), and the router's name (REG_SZ; empty or missing:
// the computer's name).
inline constexpr char kValueRemoteAnnounce[] = "ZdalneOgloszenie";
inline constexpr char kValueRouterName[] = "NazwaRoutera";
// The names of the five inputs (the fifth: a disconnected channel) and of
// the two channels, REG_SZ; empty or missing means the default name.
inline constexpr const char* kValueInputNames[5] = {"NazwaWejscia1", "NazwaWejscia2",
                                                    "NazwaWejscia3", "NazwaWejscia4",
                                                    "NazwaWejscia5"};
inline constexpr const char* kValueChannelNames[2] = {"NazwaKanaluA", "NazwaKanaluB"};
// A preset's channels and its name, slots 1-8.
inline constexpr const char* kValuePresets[8] = {"Preset1", "Preset2", "Preset3", "Preset4",
                                                 "Preset5", "Preset6", "Preset7", "Preset8"};
inline constexpr const char* kValuePresetNames[8] = {
    "NazwaPresetu1", "NazwaPresetu2", "NazwaPresetu3", "NazwaPresetu4",
    "NazwaPresetu5", "NazwaPresetu6", "NazwaPresetu7", "NazwaPresetu8"};

// Per machine, kept by Windows: the machine's identity, from which the
// router's unique ID is made.
inline constexpr char kCryptographyKey[] = "SOFTWARE\\Microsoft\\Cryptography";
inline constexpr char kValueMachineGuid[] = "MachineGuid";

// Registry, per user, in the settings key: the global hotkeys, one REG_DWORD
// per action (the hotkey control's value, 0 for none), in the order of
// settings/hotkeys.h.
inline constexpr const char* kHotkeyValues[] = {
    "Skrot_A1", "Skrot_A2", "Skrot_A3", "Skrot_A4", "Skrot_B1",   "Skrot_B2",    "Skrot_B3",
    "Skrot_B4", "Skrot_RozA", "Skrot_RozB", "Skrot_NastA", "Skrot_NastB",
    "Skrot_Preset1", "Skrot_Preset2", "Skrot_Preset3", "Skrot_Preset4", "Skrot_Preset5",
    "Skrot_Preset6", "Skrot_Preset7", "Skrot_Preset8"};

// Registry, per user, in the settings key: whether the window form shows an
// icon in the notification area (REG_DWORD 0 or 1; none means 0).
inline constexpr char kValueTray[] = "Zasobnik";

// Registry, per machine: the autostart value in the Run key. Its data is the
// program's quoted path, followed in the automatic form by a blank and
// kArgAuto.
inline constexpr char kRunKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run";  // installer: RUN_KEY
inline constexpr char kAppRegName[] = "selvix";           // installer: RUN_VALUE
// The same value as a message names it.
inline constexpr char kRunValuePath[] =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\selvix";

// Registry, per machine, kept by Windows: a start-up entry the user turned
// off (Task Manager, Settings) keeps its Run value and gets a binary value of
// the same name under this key, whose first byte is odd while it is off. The
// subkey is kStartupApprovedRun32 for the 32-bit Run key of 64-bit Windows,
// read in the 64-bit registry view, and kStartupApprovedRun on 32-bit Windows.
inline constexpr char kStartupApprovedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";  // installer: STARTUP_APPROVED_KEY
inline constexpr char kStartupApprovedRun[] = "Run";      // installer: STARTUP_APPROVED_RUN
inline constexpr char kStartupApprovedRun32[] = "Run32";  // installer: STARTUP_APPROVED_RUN32

// Command line: each selects its mode only as the single argument.
inline constexpr char kArgAuto[] = "auto";          // installer: ARG_AUTO
inline constexpr char kArgUninstall[] = "uninstal";  // installer: ARG_UNINSTALL

// The named mutex that marks a running copy.
inline constexpr char kInstanceMutexName[] = "selvix.exe";  // installer: MUTEX
// The named mutex that a start holds while it takes the instance mutex, and
// a command run that works alone for its whole run (app/instance_guard.h).
inline constexpr char kStartLockName[] = "selvix.exe start";
// The named section of the Windows session in which the copy with its window
// keeps the key that a command handed to it must carry (app/command_key.h).
inline constexpr char kCommandKeyName[] = "Local\\selvix.exe command key";

// USB descriptions: the switch's, and an unprogrammed controller's.
inline constexpr char kDeviceDescription[] = "selvix";
inline constexpr char kUnprogrammedDescription[] = "USB <-> Serial";

// Files: the vendor's EEPROM tool in the Windows folder, the desktop
// shortcut, and the driver's uninstaller with its settings in the system
// folder.
inline constexpr char kServiceToolName[] = "MProg.exe";
inline constexpr char kShortcutName[] = "selvix.lnk";  // installer: SHORTCUT
inline constexpr char kUninstallerName[] = "FTDIUNIN.EXE";
inline constexpr char kUninstallerSettingsName[] = "FTD2XXUN.INI";
// The native system folder as a 32-bit program under WOW64 reaches it, inside
// the Windows folder.
inline constexpr char kNativeSystemFolderName[] = "Sysnative";

}  // namespace selvix::names
