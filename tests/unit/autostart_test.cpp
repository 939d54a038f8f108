#include "settings/autostart.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "domain/texts.h"

namespace selvix::testing {
namespace {

const std::string kPlain = "\"C:\\Program Files\\selvix\\selvix.exe\"";
const std::string kAutomatic = kPlain + " auto";

void LockRunKey(Rig& rig) {
  rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::LocalMachine, kRunKey));
}

// The registered data, or "(none)".
std::string Registered(Rig& rig) {
  if (!rig.registry.Has(RegistryRoot::LocalMachine, kRunKey)) return "(no key)";
  auto it = RunValues(rig).find("selvix");
  return it == RunValues(rig).end() ? "(none)" : it->second.text;
}

// --- Reading the state at start-up ---

TEST(ReadAutostartState, TheLastFourCharactersTellTheForm) {
  struct Case {
    const char* name;
    std::optional<RegistryValue> value;
    const char* checks;
  };
  const Case cases[] = {
      {"automatic form", Sz(kAutomatic), "StartzWinAuto"},
      {"plain form", Sz(kPlain), "StartzWin"},
      {"exactly auto", Sz("auto"), "StartzWinAuto"},
      {"ends in auto", Sz("C:\\x.exe -mode=fullauto"), "StartzWinAuto"},
      {"expandable string", Sz(kAutomatic, RegistryType::ExpandString), "StartzWinAuto"},
      {"capital A", Sz(kPlain + " Auto"), "StartzWin"},
      {"capitals", Sz(kPlain + " AUTO"), "StartzWin"},
      {"last capital", Sz("autO"), "StartzWin"},
      {"auto not last", Sz("auto "), "StartzWin"},
      {"shorter than four", Sz("uto"), "StartzWin"},
      {"empty", Sz(""), "StartzWin"},
      {"no value", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    for (bool checkedBefore : {false, true}) {
      Rig rig;
      RunValues(rig)["other"] = Sz("C:\\other.exe");
      if (c.value) RunValues(rig)["selvix"] = *c.value;
      Mark(rig.program, CheckItem::StartzWin, checkedBefore);
      Mark(rig.program, CheckItem::StartzWinAuto, checkedBefore);

      rig.program.autostart.ReadAutostartState();

      EXPECT_EQ(Checks(rig.panel), c.checks) << c.name;
      EXPECT_EQ(rig.log, Log{}) << c.name;
    }
  }
}

TEST(ReadAutostartState, ARunKeyThatDoesNotOpenLeavesBothUncheckedSilently) {
  for (bool exists : {false, true}) {
    Rig rig;
    if (exists) {
      RunValues(rig)["selvix"] = Sz(kPlain);
      LockRunKey(rig);
    }
    Mark(rig.program, CheckItem::StartzWin, true);
    Mark(rig.program, CheckItem::StartzWinAuto, true);

    rig.program.autostart.ReadAutostartState();

    EXPECT_EQ(Checks(rig.panel), "");
    EXPECT_EQ(rig.log, Log{});
    EXPECT_EQ(rig.registry.Has(RegistryRoot::LocalMachine, kRunKey), exists);
  }
}

TEST(ReadAutostartState, AValueOfAnotherTypeEscapesEvenWhenEmpty) {
  RegistryValue emptyDword = Dword(0);
  emptyDword.size = 0;
  for (const RegistryValue& value :
       {Dword(1), OtherType(2), OtherType(40), OtherType(0), emptyDword}) {
    Rig rig;
    RunValues(rig)["selvix"] = value;
    EXPECT_EQ(RegistryFailure([&] { rig.program.autostart.ReadAutostartState(); }),
              "Invalid data type for 'selvix'")
        << "size " << value.size;
  }
}

TEST(ReadAutostartState, ReadsAKeyThatOpensOnlyForReading) {
  // A user without administrator rights may read the machine-wide key but
  // not open it to write.
  const std::pair<std::string, const char*> cases[] = {
      {kPlain, "StartzWin"}, {kAutomatic, "StartzWinAuto"}};
  for (const auto& [data, checks] : cases) {
    Rig rig;
    RunValues(rig)["selvix"] = Sz(data);
    rig.registry.readOnly.insert(FakeRegistry::Name(RegistryRoot::LocalMachine, kRunKey));

    rig.program.autostart.ReadAutostartState();

    EXPECT_EQ(Checks(rig.panel), checks) << data;
    EXPECT_EQ(rig.log, Log{}) << data;
  }
}

// --- The two menu items ---

struct ClickCase {
  const char* name;
  void (Program::*click)();
  CheckItem item;
  CheckItem other;
  std::string data;
  const char* writeFailed;
  const char* deleteFailed;
};

const ClickCase kItems[] = {
    {"StartzWin", &Program::StartzWinClick, CheckItem::StartzWin, CheckItem::StartzWinAuto, kPlain,
     "box: Błąd w dostępie do rejestru...Zapis autostartu",
     "box: Błąd w dostępie do rejestru...Kasowanie autostartu"},
    {"StartzWinAuto", &Program::StartzWinAutoClick, CheckItem::StartzWinAuto, CheckItem::StartzWin,
     kAutomatic, "box: Błąd w dostępie do rejestru...Zapis autostartu auto",
     "box: Błąd w dostępie do rejestru...Kasowanie autostartu auto"},
};

TEST(AutostartClick, TurningOnRegistersTheQuotedCommand) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    (rig.program.*c.click)();
    EXPECT_EQ(Checks(rig.panel), c.name);
    EXPECT_EQ(rig.log, (Log{"reg set selvix = \"" + c.data + "\""})) << c.name;
    EXPECT_EQ(RunValues(rig)["selvix"].type, RegistryType::String) << c.name;
    EXPECT_EQ(Registered(rig), c.data) << c.name;
  }
}

TEST(AutostartClick, TheOtherItemMovesTheRegistrationToItsForm) {
  for (const ClickCase& c : kItems) {
    const ClickCase& from = &c == &kItems[0] ? kItems[1] : kItems[0];
    Rig rig;
    RunValues(rig)["selvix"] = Sz(from.data);
    Mark(rig.program, from.item, true);

    (rig.program.*c.click)();

    EXPECT_EQ(Checks(rig.panel), c.name);
    EXPECT_EQ(Registered(rig), c.data) << c.name;
    EXPECT_EQ(rig.Only("reg"), (Log{"reg set selvix = \"" + c.data + "\""})) << c.name;
  }
}

TEST(AutostartClick, TurningOffDeletesTheValueWhateverItsForm) {
  for (const ClickCase& c : kItems) {
    for (const std::string& stored : {kPlain, kAutomatic, std::string("x")}) {
      Rig rig;
      RunValues(rig)["selvix"] = Sz(stored);
      RunValues(rig)["other"] = Sz("C:\\other.exe");
      Mark(rig.program, c.item, true);

      (rig.program.*c.click)();

      EXPECT_EQ(Checks(rig.panel), "") << c.name << " " << stored;
      EXPECT_EQ(rig.log, (Log{"reg delete selvix"})) << c.name << " " << stored;
      EXPECT_EQ(Registered(rig), "(none)") << c.name << " " << stored;
      EXPECT_EQ(RunValues(rig).count("other"), 1u);
    }
  }
}

TEST(AutostartClick, TurningOffWithNoValueDeletesAndReportsNothing) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    Mark(rig.program, c.item, true);
    (rig.program.*c.click)();
    EXPECT_EQ(Checks(rig.panel), "") << c.name;
    EXPECT_EQ(rig.log, Log{}) << c.name;
  }
}

// The check marks change before the key is opened, and stay changed when it
// does not open; the registration stays as it was.
TEST(AutostartClick, ARunKeyThatDoesNotOpenIsReportedPerItemAndDirection) {
  // Locked, or open only for reading as for a user without administrator
  // rights: a click needs full rights either way.
  for (bool readable : {false, true}) {
    for (const ClickCase& c : kItems) {
      for (bool turningOff : {false, true}) {
        Rig rig;
        RunValues(rig)["selvix"] = Sz("C:\\old.exe");
        if (readable) {
          rig.registry.readOnly.insert(FakeRegistry::Name(RegistryRoot::LocalMachine, kRunKey));
        } else {
          LockRunKey(rig);
        }
        // Turning on starts from the other form, turning off from this one.
        Mark(rig.program, turningOff ? c.item : c.other, true);

        (rig.program.*c.click)();

        const std::string name = std::string(c.name) + (turningOff ? " off" : " on") +
                                 (readable ? ", readable" : ", locked");
        EXPECT_EQ(rig.log, (Log{turningOff ? c.deleteFailed : c.writeFailed})) << name;
        EXPECT_EQ(Checks(rig.panel), turningOff ? "" : c.name) << name;
        EXPECT_EQ(RunValues(rig)["selvix"].text, "C:\\old.exe") << name;
      }
    }
  }
}

TEST(AutostartClick, TheRunKeyIsNeverCreated) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    (rig.program.*c.click)();
    EXPECT_EQ(rig.log, (Log{c.writeFailed})) << c.name;
    EXPECT_FALSE(rig.registry.Has(RegistryRoot::LocalMachine, kRunKey)) << c.name;
    EXPECT_EQ(Checks(rig.panel), c.name);
  }
}

TEST(AutostartClick, CheckMarksChangeBeforeTheRegistryIsTouched) {
  {
    TracingRig rig;
    RunValues(rig)["selvix"] = Sz(kPlain);
    Mark(rig.traced, CheckItem::StartzWin, true);
    rig.log.clear();
    rig.traced.StartzWinAutoClick();
    EXPECT_EQ(rig.log, (Log{"check StartzWinAuto on", "check StartzWin off",
                            "reg set selvix = \"" + kAutomatic + "\""}));
  }
  {
    TracingRig rig;
    RunValues(rig)["selvix"] = Sz(kAutomatic);
    Mark(rig.traced, CheckItem::StartzWinAuto, true);
    rig.log.clear();
    rig.traced.StartzWinAutoClick();
    EXPECT_EQ(rig.log, (Log{"check StartzWinAuto off", "reg delete selvix"}));
  }
}

TEST(AutostartClick, AFailingWriteEscapesAndTheMarkStaysChanged) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    rig.registry.failingWrites.insert("selvix");
    EXPECT_EQ(RegistryFailure([&] { (rig.program.*c.click)(); }), "Failed to set data for 'selvix'")
        << c.name;
    EXPECT_EQ(Checks(rig.panel), c.name);
    EXPECT_EQ(Registered(rig), "(none)") << c.name;
  }
}

// What one start writes, the next start reads back as the same form.
TEST(AutostartClick, TheRegisteredFormIsReadBackAtTheNextStart) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    (rig.program.*c.click)();
    for (CheckItem item : {CheckItem::StartzWin, CheckItem::StartzWinAuto}) {
      Mark(rig.program, item, false);
    }
    rig.program.autostart.ReadAutostartState();
    EXPECT_EQ(Checks(rig.panel), c.name);
  }
}

// --- The mark by which Windows turns a start-up entry off ---

const std::string kApproved =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";

// Where Windows keeps the marks of the Run key's entries for this program:
// Run32 in the 64-bit view on 64-bit Windows, Run on 32-bit Windows.
struct MarkPlace {
  std::string path;
  RegistryView view;
};
MarkPlace PlaceOfMarks(bool underWow64) {
  return underWow64 ? MarkPlace{kApproved + "\\Run32", RegistryView::Wide64}
                    : MarkPlace{kApproved + "\\Run", RegistryView::Default};
}

FakeRegistry::Values& Marks(Rig& rig, const MarkPlace& place) {
  return rig.registry.At(RegistryRoot::LocalMachine, place.path, place.view);
}

// A mark as Windows writes it: the state byte, three zero bytes and the time
// the user changed it.
RegistryValue MarkOf(std::uint8_t state) {
  return Binary({state, 0, 0, 0, 0x10, 0x2F, 0x8C, 0x5A, 0x3B, 0x7E, 0xD9, 0x01});
}

// The mark of the entry "selvix", "(none)" when there is none.
std::string MarkState(Rig& rig, const MarkPlace& place) {
  if (!rig.registry.Has(RegistryRoot::LocalMachine, place.path, place.view)) return "(no key)";
  auto it = Marks(rig, place).find("selvix");
  return it == Marks(rig, place).end() ? "(none)" : Hex(it->second.bytes.at(0));
}

TEST(ReadAutostartState, AnEntryWindowsTurnedOffShowsNoCheckMark) {
  struct Case {
    const char* name;
    std::optional<RegistryValue> mark;  // none: the key holds other marks only
    bool disabled;
  };
  const Case cases[] = {
      {"no mark", std::nullopt, false},
      {"turned on (02)", MarkOf(0x02), false},
      {"turned off (03)", MarkOf(0x03), true},
      {"odd, one byte", Binary({0x01}), true},
      {"even, one byte", Binary({0x06}), false},
      {"odd high byte", Binary({0xFF, 0x00}), true},
      {"empty binary", Binary({}), false},
      {"a number", Dword(3), false},
      {"text", Sz("03"), false},
      {"another type", OtherType(12), false},
  };
  for (bool underWow64 : {false, true}) {
    for (const ClickCase& form : kItems) {
      for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ", " + form.name +
                                 (underWow64 ? ", under WOW64" : ", 32-bit Windows");
        Rig rig;
        rig.system.underWow64 = underWow64;
        RunValues(rig)["selvix"] = Sz(form.data);
        const MarkPlace place = PlaceOfMarks(underWow64);
        Marks(rig, place)["other"] = MarkOf(0x03);
        if (c.mark) Marks(rig, place)["selvix"] = *c.mark;
        // Read rights suffice, as a user without administrator rights has.
        rig.registry.readOnly.insert(
            FakeRegistry::Name(RegistryRoot::LocalMachine, place.path, place.view));

        rig.program.autostart.ReadAutostartState();

        EXPECT_EQ(Checks(rig.panel), c.disabled ? "" : form.name) << name;
        EXPECT_EQ(rig.program.autostart.Marked(AutostartForm::Plain),
                  !c.disabled && form.item == CheckItem::StartzWin)
            << name;
        EXPECT_EQ(rig.log, Log{}) << name;
        EXPECT_EQ(Registered(rig), form.data) << name;
      }
    }
  }
}

// Only the mark of the Run key this program writes to counts: a mark in the
// other subkey, or in the other registry view, belongs to another entry.
TEST(ReadAutostartState, OnlyTheMarkOfItsOwnRunKeyCounts) {
  struct Case {
    const char* name;
    bool underWow64;
    MarkPlace place;
  };
  const Case cases[] = {
      {"32-bit Windows, Run32", false, {kApproved + "\\Run32", RegistryView::Default}},
      {"WOW64, Run", true, {kApproved + "\\Run", RegistryView::Wide64}},
      {"WOW64, Run32 in the 32-bit view", true, {kApproved + "\\Run32", RegistryView::Default}},
      {"WOW64, Run in the 32-bit view", true, {kApproved + "\\Run", RegistryView::Default}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system.underWow64 = c.underWow64;
    RunValues(rig)["selvix"] = Sz(kPlain);
    Marks(rig, c.place)["selvix"] = MarkOf(0x03);

    rig.program.autostart.ReadAutostartState();

    EXPECT_EQ(Checks(rig.panel), "StartzWin") << c.name;
  }
}

TEST(ReadAutostartState, MarksThatCannotBeReadCountAsOnSilently) {
  for (bool underWow64 : {false, true}) {
    const MarkPlace place = PlaceOfMarks(underWow64);
    for (bool keyExists : {false, true}) {
      Rig rig;
      rig.system.underWow64 = underWow64;
      RunValues(rig)["selvix"] = Sz(kAutomatic);
      if (keyExists) {
        Marks(rig, place)["selvix"] = MarkOf(0x03);
        rig.registry.locked.insert(
            FakeRegistry::Name(RegistryRoot::LocalMachine, place.path, place.view));
      }

      rig.program.autostart.ReadAutostartState();

      EXPECT_EQ(Checks(rig.panel), "StartzWinAuto") << underWow64 << keyExists;
      EXPECT_EQ(rig.log, Log{}) << underWow64 << keyExists;
    }
  }
}

// Turning a form on removes a mark that keeps the entry off, and only such a
// mark; turning it off leaves any mark as it is.
TEST(AutostartClick, TurningOnRemovesTheMarkThatTurnsTheEntryOff) {
  struct Case {
    const char* name;
    bool turningOn;
    std::uint8_t state;
    bool removed;
  };
  const Case cases[] = {
      {"on, turned off by Windows", true, 0x03, true},
      {"on, turned on by Windows", true, 0x02, false},
      {"off, turned off by Windows", false, 0x03, false},
      {"off, turned on by Windows", false, 0x02, false},
  };
  for (bool underWow64 : {false, true}) {
    const MarkPlace place = PlaceOfMarks(underWow64);
    for (const ClickCase& form : kItems) {
      for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ", " + form.name +
                                 (underWow64 ? ", under WOW64" : ", 32-bit Windows");
        Rig rig;
        rig.system.underWow64 = underWow64;
        RunValues(rig)["selvix"] = Sz("C:\\old.exe");
        Marks(rig, place) = {{"selvix", MarkOf(c.state)}, {"other", MarkOf(0x03)}};
        // Turning on starts from the other form, turning off from this one.
        Mark(rig.program, c.turningOn ? form.other : form.item, true);

        (rig.program.*form.click)();

        Log expected{c.turningOn ? "reg set selvix = \"" + form.data + "\"" : "reg delete selvix"};
        if (c.removed) expected.push_back("reg delete selvix");
        EXPECT_EQ(rig.log, expected) << name;
        EXPECT_EQ(Checks(rig.panel), c.turningOn ? form.name : "") << name;
        EXPECT_EQ(Registered(rig), c.turningOn ? form.data : "(none)") << name;
        EXPECT_EQ(MarkState(rig, place), c.removed ? "(none)" : Hex(c.state)) << name;
        EXPECT_EQ(Marks(rig, place).count("other"), 1u) << name;
      }
    }
  }
}

TEST(AutostartClick, AfterTheMarkIsRemovedTheNextStartShowsTheForm) {
  for (const ClickCase& form : kItems) {
    Rig rig;
    rig.system.underWow64 = true;
    RunValues(rig)["selvix"] = Sz(form.data);
    Marks(rig, PlaceOfMarks(true))["selvix"] = MarkOf(0x03);
    rig.program.autostart.ReadAutostartState();
    ASSERT_EQ(Checks(rig.panel), "") << form.name;

    (rig.program.*form.click)();
    Mark(rig.program, form.item, false);
    rig.program.autostart.ReadAutostartState();

    EXPECT_EQ(Checks(rig.panel), form.name);
    EXPECT_EQ(Registered(rig), form.data) << form.name;
  }
}

// The Run value is written, but Windows would still not start it: reported as
// a start with Windows that was not saved; the check mark stays as clicked.
TEST(AutostartClick, AMarkThatCannotBeRemovedIsReportedAsNotSaved) {
  for (bool underWow64 : {false, true}) {
    const MarkPlace place = PlaceOfMarks(underWow64);
    for (const ClickCase& form : kItems) {
      Rig rig;
      rig.system.underWow64 = underWow64;
      RunValues(rig);
      Marks(rig, place)["selvix"] = MarkOf(0x03);
      rig.registry.readOnly.insert(
          FakeRegistry::Name(RegistryRoot::LocalMachine, place.path, place.view));

      (rig.program.*form.click)();

      EXPECT_EQ(rig.log, (Log{"reg set selvix = \"" + form.data + "\"", form.writeFailed}))
          << form.name;
      EXPECT_EQ(Checks(rig.panel), form.name);
      EXPECT_EQ(Registered(rig), form.data) << form.name;
      EXPECT_EQ(MarkState(rig, place), "03") << form.name;
    }
  }
}

// --- Only a copy that no ordinary user may change starts with Windows ---

ObjectRights AdministratorsOnly() {
  return {true, Trustee::Administrators,
          {Trustee::Administrators, Trustee::LocalSystem, Trustee::TrustedInstaller}};
}

TEST(MayStartWithWindows, OnlyWhenNoOrdinaryUserMayChangeTheFolderOrTheFile) {
  const auto with = [](ObjectRights rights, auto change) {
    change(rights);
    return rights;
  };
  const ObjectRights safe = AdministratorsOnly();
  const ObjectRights unread = with(safe, [](ObjectRights& r) { r.read = false; });
  struct Case {
    const char* name;
    ObjectRights rights;
    bool allowed;
  };
  const Case cases[] = {
      {"administrators, the system and the installer service alone", safe, true},
      {"no one may change it", {true, Trustee::LocalSystem, {}}, true},
      {"owned by the installer service", {true, Trustee::TrustedInstaller, {}}, true},
      {"rights that cannot be read", unread, false},
      // A user's own folder (Downloads): that user owns it and may write it.
      {"owned by one account", {true, Trustee::Other, {Trustee::Administrators}}, false},
      {"one account may write", with(safe, [](ObjectRights& r) { r.writers.push_back(Trustee::Other); }),
       false},
      // A folder made under C:\ inherits "Authenticated Users: Modify".
      {"authenticated users may write",
       with(safe, [](ObjectRights& r) { r.writers.push_back(Trustee::AuthenticatedUsers); }), false},
      {"users may write", with(safe, [](ObjectRights& r) { r.writers.push_back(Trustee::Users); }),
       false},
      {"everyone may write (or no access list)",
       with(safe, [](ObjectRights& r) { r.writers.push_back(Trustee::Everyone); }), false},
      {"interactive users may write",
       with(safe, [](ObjectRights& r) { r.writers.push_back(Trustee::Interactive); }), false},
  };
  for (const Case& c : cases) {
    // The folder and the file each decide; below Program Files the place alone.
    EXPECT_EQ(MayStartWithWindows({false, c.rights, safe}), c.allowed) << "folder: " << c.name;
    EXPECT_EQ(MayStartWithWindows({false, safe, c.rights}), c.allowed) << "file: " << c.name;
    EXPECT_TRUE(MayStartWithWindows({true, c.rights, c.rights})) << "Program Files: " << c.name;
  }
}

TEST(AutostartClick, ACopyOrdinaryUsersMayChangeIsNotRegisteredAndSaysWhy) {
  for (const ClickCase& c : kItems) {
    for (bool otherRegistered : {false, true}) {
      Rig rig;
      rig.system.executablePath = "C:\\Users\\ola\\Downloads\\selvix\\selvix.exe";
      rig.system.executablePlace = {false, {true, Trustee::Other, {Trustee::Other}},
                                    {true, Trustee::Other, {Trustee::Other}}};
      RunValues(rig);
      const ClickCase& other = &c == &kItems[0] ? kItems[1] : kItems[0];
      if (otherRegistered) {
        RunValues(rig)["selvix"] = Sz(other.data);
        Mark(rig.program, other.item, true);
      }

      (rig.program.*c.click)();

      const std::string name = std::string(c.name) + (otherRegistered ? " over the other" : "");
      EXPECT_EQ(rig.log, (Log{std::string("box: ") + texts::kAutostartUnsafeFolder})) << name;
      EXPECT_EQ(Checks(rig.panel), otherRegistered ? other.name : "") << name;
      EXPECT_EQ(Registered(rig), otherRegistered ? other.data : "(none)") << name;
    }
  }
}

TEST(AutostartClick, ACopyOrdinaryUsersMayChangeMayStillTurnTheStartOff) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    rig.system.executablePlace = {false, {}, {}};
    RunValues(rig)["selvix"] = Sz(c.data);
    Mark(rig.program, c.item, true);
    (rig.program.*c.click)();
    EXPECT_EQ(rig.log, (Log{"reg delete selvix"})) << c.name;
    EXPECT_EQ(Checks(rig.panel), "") << c.name;
  }
}

TEST(AutostartClick, ACopyOnlyAdministratorsMayChangeOutsideProgramFilesIsRegistered) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    rig.system.executablePlace = {false, AdministratorsOnly(), AdministratorsOnly()};
    RunValues(rig);
    (rig.program.*c.click)();
    EXPECT_EQ(Registered(rig), c.data) << c.name;
    EXPECT_EQ(Checks(rig.panel), c.name);
  }
}

}  // namespace
}  // namespace selvix::testing
