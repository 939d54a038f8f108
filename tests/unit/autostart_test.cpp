#include "settings/autostart.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "form/handlers.h"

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
  void (*click)(Program&);
  CheckItem item;
  CheckItem other;
  std::string data;
  const char* writeFailed;
  const char* deleteFailed;
};

const ClickCase kItems[] = {
    {"StartzWin", StartzWinClick, CheckItem::StartzWin, CheckItem::StartzWinAuto, kPlain,
     "box: Błąd w dostępie do rejestru...Zapis autostartu",
     "box: Błąd w dostępie do rejestru...Kasowanie autostartu"},
    {"StartzWinAuto", StartzWinAutoClick, CheckItem::StartzWinAuto, CheckItem::StartzWin,
     kAutomatic, "box: Błąd w dostępie do rejestru...Zapis autostartu auto",
     "box: Błąd w dostępie do rejestru...Kasowanie autostartu auto"},
};

TEST(AutostartClick, TurningOnRegistersTheQuotedCommand) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    c.click(rig.program);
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

    c.click(rig.program);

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

      c.click(rig.program);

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
    c.click(rig.program);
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

        c.click(rig.program);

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
    c.click(rig.program);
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
    StartzWinAutoClick(rig.traced);
    EXPECT_EQ(rig.log, (Log{"check StartzWinAuto on", "check StartzWin off",
                            "reg set selvix = \"" + kAutomatic + "\""}));
  }
  {
    TracingRig rig;
    RunValues(rig)["selvix"] = Sz(kAutomatic);
    Mark(rig.traced, CheckItem::StartzWinAuto, true);
    rig.log.clear();
    StartzWinAutoClick(rig.traced);
    EXPECT_EQ(rig.log, (Log{"check StartzWinAuto off", "reg delete selvix"}));
  }
}

TEST(AutostartClick, AFailingWriteEscapesAndTheMarkStaysChanged) {
  for (const ClickCase& c : kItems) {
    Rig rig;
    RunValues(rig);
    rig.registry.failingWrites.insert("selvix");
    EXPECT_EQ(RegistryFailure([&] { c.click(rig.program); }), "Failed to set data for 'selvix'")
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
    c.click(rig.program);
    for (CheckItem item : {CheckItem::StartzWin, CheckItem::StartzWinAuto}) {
      Mark(rig.program, item, false);
    }
    rig.program.autostart.ReadAutostartState();
    EXPECT_EQ(Checks(rig.panel), c.name);
  }
}

}  // namespace
}  // namespace selvix::testing
