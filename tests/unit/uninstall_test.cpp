#include "app/uninstall.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace selvix::testing {
namespace {

const char* const kTool = "C:\\windows\\MProg.exe";
const char* const kShortcut = "C:\\users\\ola\\Desktop\\selvix.lnk";
const char* const kUninstaller = "C:\\windows\\system32\\FTDIUNIN.EXE";
const char* const kStartUninstaller =
    "open C:\\windows\\system32\\FTDIUNIN.EXE C:\\windows\\system32\\FTD2XXUN.INI";
const char* const kUninstallerMissing = "box: Brak pliku FTDIUNIN.EXE !!!";
const char* const kDeleteSettings = "reg delete key HKCU\\Software\\TAVERON\\selvix";

// Everything an installed and used program leaves behind; the shortcut is
// read-only.
void Installed(Rig& rig) {
  rig.system.files[kTool] = kFileAttributeArchive;
  rig.system.files[kShortcut] = kFileAttributeReadOnly | kFileAttributeArchive;
  rig.system.files[kUninstaller] = kFileAttributeArchive;
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {{"StanA", Dword(2)}};
  RunValues(rig) = {{"selvix", Sz("\"C:\\Program Files\\selvix\\selvix.exe\" auto")},
              {"other", Sz("C:\\other.exe")}};
}

TEST(RunUninstall, RemovesEverythingInOrderAndStartsTheUninstaller) {
  Rig rig;
  Installed(rig);
  RunUninstall(rig.system, rig.registry, rig.dialogs);
  EXPECT_EQ(rig.log, (Log{"delete C:\\windows\\MProg.exe",
                          "attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
                          "delete C:\\users\\ola\\Desktop\\selvix.lnk", kDeleteSettings,
                          "reg delete selvix", kStartUninstaller}));
  EXPECT_EQ(rig.system.files.count(kTool), 0u);
  EXPECT_EQ(rig.system.files.count(kShortcut), 0u);
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::CurrentUser, kSettingsKey));
  EXPECT_EQ(RunValues(rig).count("selvix"), 0u);
  EXPECT_EQ(RunValues(rig).count("other"), 1u);
}

TEST(RunUninstall, WithNothingPresentReportsBothFilesAndTheMissingUninstaller) {
  Rig rig;
  RunUninstall(rig.system, rig.registry, rig.dialogs);
  EXPECT_EQ(rig.log, (Log{"attributes C:\\windows\\MProg.exe 20",
                          "delete C:\\windows\\MProg.exe -> fail",
                          "box: Błąd podczas kasowania C:\\windows\\MProg.exe",
                          "attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
                          "delete C:\\users\\ola\\Desktop\\selvix.lnk -> fail",
                          "box: Błąd podczas kasowania C:\\users\\ola\\Desktop\\selvix.lnk",
                          kDeleteSettings, kUninstallerMissing}));
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::LocalMachine, kRunKey));
}

TEST(RunUninstall, EachFileIsMadeWritableWhenReadOnlyAndReportedWhenItStays) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> attributes;
    bool undeletable;
    Log log;
  };
  const std::string deleteLine = std::string("delete ") + kShortcut;
  const std::string attributesLine = std::string("attributes ") + kShortcut + " 20";
  const std::string failed = std::string("box: Błąd podczas kasowania ") + kShortcut;
  const Case cases[] = {
      {"plain", kFileAttributeArchive, false, {deleteLine}},
      {"no attributes", 0u, false, {deleteLine}},
      {"read-only", kFileAttributeReadOnly, false, {attributesLine, deleteLine}},
      {"read-only, hidden, system", 0x07u, false, {attributesLine, deleteLine}},
      {"in use", kFileAttributeArchive, true, {deleteLine + " -> fail", failed}},
      {"read-only, in use", kFileAttributeReadOnly, true,
       {attributesLine, deleteLine + " -> fail", failed}},
      {"missing", std::nullopt, false, {attributesLine, deleteLine + " -> fail", failed}},
  };
  for (const Case& c : cases) {
    Rig rig;
    Installed(rig);
    rig.system.files.erase(kShortcut);
    if (c.attributes) rig.system.files[kShortcut] = *c.attributes;
    if (c.undeletable) rig.system.undeletable.insert(kShortcut);

    RunUninstall(rig.system, rig.registry, rig.dialogs);

    Log expected{"delete C:\\windows\\MProg.exe"};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    expected.insert(expected.end(), {kDeleteSettings, "reg delete selvix", kStartUninstaller});
    EXPECT_EQ(rig.log, expected) << c.name;
  }
}

TEST(RunUninstall, TheSettingsKeyGoesWithItsSubkeysItsParentStays) {
  Rig rig;
  Installed(rig);
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON") = {};
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\other") = {{"x", Dword(1)}};
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix\\sub") = {};
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix\\sub\\deeper") = {};
  rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey) = {{"StanA", Dword(3)}};

  RunUninstall(rig.system, rig.registry, rig.dialogs);

  EXPECT_EQ(rig.Only("reg delete key"), (Log{kDeleteSettings}));
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::CurrentUser, kSettingsKey));
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix\\sub"));
  EXPECT_TRUE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON"));
  EXPECT_TRUE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\other"));
  EXPECT_TRUE(rig.registry.Has(RegistryRoot::LocalMachine, kSettingsKey));
}

TEST(RunUninstall, TheAutostartValueIsDeletedOnlyWhenItHoldsText) {
  struct Case {
    const char* name;
    std::optional<RegistryValue> value;
    bool locked;
    bool deleted;
  };
  const Case cases[] = {
      {"plain form", Sz("\"C:\\selvix.exe\""), false, true},
      {"one character", Sz("x"), false, true},
      {"expandable string", Sz("%ProgramFiles%\\selvix.exe", RegistryType::ExpandString), false,
       true},
      {"empty", Sz(""), false, false},
      {"empty of another type", OtherType(0), false, false},
      {"no value", std::nullopt, false, false},
      {"key does not open", Sz("\"C:\\selvix.exe\""), true, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    Installed(rig);
    RunValues(rig).erase("selvix");
    if (c.value) RunValues(rig)["selvix"] = *c.value;
    if (c.locked) {
      rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::LocalMachine, kRunKey));
    }

    RunUninstall(rig.system, rig.registry, rig.dialogs);

    EXPECT_EQ(rig.Only("reg delete selvix"), c.deleted ? Log{"reg delete selvix"} : Log{})
        << c.name;
    EXPECT_EQ(RunValues(rig).count("selvix"), c.value && !c.deleted ? 1u : 0u) << c.name;
    EXPECT_EQ(rig.Only("box"), Log{}) << c.name;
    EXPECT_EQ(rig.log.back(), kStartUninstaller) << c.name;
  }
}

// Without an administrator's rights the Run key opens only for reading: a
// value there that cannot be deleted is reported, and the mode goes on.
TEST(RunUninstall, AnAutostartValueThatCannotBeDeletedIsReported) {
  for (const bool present : {true, false}) {
    Rig rig;
    Installed(rig);
    RunValues(rig).erase("selvix");
    if (present) RunValues(rig)["selvix"] = Sz("\"C:\\selvix.exe\"");
    rig.registry.readOnly.insert(FakeRegistry::Name(RegistryRoot::LocalMachine, kRunKey));

    RunUninstall(rig.system, rig.registry, rig.dialogs);

    EXPECT_EQ(rig.Only("box"),
              present ? Log{"box: Błąd podczas kasowania "
                            "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\selvix"}
                      : Log{})
        << present;
    EXPECT_EQ(RunValues(rig).count("selvix"), present ? 1u : 0u);
    EXPECT_EQ(rig.log.back(), kStartUninstaller) << present;
  }
}

TEST(RunUninstall, ANonEmptyAutostartValueOfAnotherTypeEscapesBeforeTheUninstaller) {
  for (const RegistryValue& value : {Dword(1), OtherType(2), OtherType(12)}) {
    Rig rig;
    Installed(rig);
    RunValues(rig)["selvix"] = value;
    EXPECT_EQ(RegistryFailure([&] { RunUninstall(rig.system, rig.registry, rig.dialogs); }),
              "Invalid data type for 'selvix'")
        << "size " << value.size;
    EXPECT_EQ(rig.log, (Log{"delete C:\\windows\\MProg.exe",
                            "attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
                            "delete C:\\users\\ola\\Desktop\\selvix.lnk", kDeleteSettings}))
        << "size " << value.size;
    EXPECT_EQ(RunValues(rig).count("selvix"), 1u);
  }
}

// A folder that cannot be had leaves out the steps that need it; the
// uninstaller is then reported missing.
TEST(RunUninstall, AFolderNotHadLeavesOutItsSteps) {
  struct Case {
    const char* name;
    std::optional<std::string> FakeSystem::*folder;
    Log log;
  };
  const Case cases[] = {
      {"no Windows directory", &FakeSystem::windowsDirectory,
       {"attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
        "delete C:\\users\\ola\\Desktop\\selvix.lnk", kDeleteSettings, "reg delete selvix",
        kStartUninstaller}},
      {"no desktop", &FakeSystem::desktopDirectory,
       {"delete C:\\windows\\MProg.exe", kDeleteSettings, "reg delete selvix", kStartUninstaller}},
      {"no system directory", &FakeSystem::systemDirectory,
       {"delete C:\\windows\\MProg.exe", "attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
        "delete C:\\users\\ola\\Desktop\\selvix.lnk", kDeleteSettings, "reg delete selvix",
        kUninstallerMissing}},
  };
  for (const Case& c : cases) {
    Rig rig;
    Installed(rig);
    (rig.system.*c.folder).reset();
    RunUninstall(rig.system, rig.registry, rig.dialogs);
    EXPECT_EQ(rig.log, c.log) << c.name;
  }
}

TEST(RunUninstall, AFolderEndingInABackslashGetsASecondOne) {
  Rig rig;
  rig.system.windowsDirectory = "C:\\";
  rig.system.systemDirectory = "D:\\";
  rig.system.desktopDirectory = "E:\\desk";
  rig.system.files["C:\\\\MProg.exe"] = 0;
  rig.system.files["E:\\desk\\selvix.lnk"] = 0;
  rig.system.files["D:\\\\FTDIUNIN.EXE"] = 0;
  RunUninstall(rig.system, rig.registry, rig.dialogs);
  EXPECT_EQ(rig.log, (Log{"delete C:\\\\MProg.exe", "delete E:\\desk\\selvix.lnk", kDeleteSettings,
                          "open D:\\\\FTDIUNIN.EXE D:\\\\FTD2XXUN.INI"}));
}

// Under WOW64 the system folder the program is given is the 32-bit one; a
// 64-bit driver's uninstaller lies in the native one, reached as Sysnative.
TEST(RunUninstall, UnderWow64TheUninstallerIsLookedForInTheNativeSystemFolderFirst) {
  const std::string native = "C:\\windows\\Sysnative";
  const std::string system = "C:\\windows\\system32";
  const std::string startNative =
      "open " + native + "\\FTDIUNIN.EXE " + native + "\\FTD2XXUN.INI";
  struct Case {
    const char* name;
    bool underWow64;
    std::vector<std::string> foldersWithIt;
    std::string last;  // the uninstaller's start, or the message
  };
  const Case cases[] = {
      {"32-bit Windows", false, {system}, kStartUninstaller},
      {"32-bit Windows, no Sysnative there", false, {native}, kUninstallerMissing},
      {"WOW64, native", true, {native}, startNative},
      {"WOW64, both", true, {native, system}, startNative},
      {"WOW64, only the 32-bit system folder", true, {system}, kStartUninstaller},
      {"WOW64, none", true, {}, kUninstallerMissing},
  };
  for (const Case& c : cases) {
    Rig rig;
    Installed(rig);
    rig.system.files.erase(kUninstaller);
    rig.system.underWow64 = c.underWow64;
    for (const std::string& folder : c.foldersWithIt) {
      rig.system.files[folder + "\\FTDIUNIN.EXE"] = kFileAttributeArchive;
    }

    RunUninstall(rig.system, rig.registry, rig.dialogs);

    EXPECT_EQ(rig.log, (Log{"delete C:\\windows\\MProg.exe",
                            "attributes C:\\users\\ola\\Desktop\\selvix.lnk 20",
                            "delete C:\\users\\ola\\Desktop\\selvix.lnk", kDeleteSettings,
                            "reg delete selvix", c.last}))
        << c.name;
  }
}

TEST(RunUninstall, UnderWow64WithoutAWindowsFolderTheSystemFolderServes) {
  Rig rig;
  Installed(rig);
  rig.system.underWow64 = true;
  rig.system.windowsDirectory.reset();
  RunUninstall(rig.system, rig.registry, rig.dialogs);
  EXPECT_EQ(rig.log.back(), kStartUninstaller);
}

// An uninstaller that is there but that the shell cannot start is reported
// as missing.
TEST(RunUninstall, AnUninstallerThatDoesNotStartIsReportedMissing) {
  for (bool underWow64 : {false, true}) {
    const std::string folder = underWow64 ? "C:\\windows\\Sysnative" : "C:\\windows\\system32";
    Rig rig;
    Installed(rig);
    rig.system.underWow64 = underWow64;
    rig.system.files[folder + "\\FTDIUNIN.EXE"] = kFileAttributeArchive;
    rig.system.unstartable.insert(folder + "\\FTDIUNIN.EXE");

    RunUninstall(rig.system, rig.registry, rig.dialogs);

    EXPECT_EQ(rig.Only("open"), (Log{"open " + folder + "\\FTDIUNIN.EXE " + folder +
                                     "\\FTD2XXUN.INI -> fail"}))
        << underWow64;
    EXPECT_EQ(rig.Only("box"), (Log{kUninstallerMissing})) << underWow64;
    EXPECT_EQ(rig.log.back(), kUninstallerMissing) << underWow64;
  }
}

}  // namespace
}  // namespace selvix::testing
