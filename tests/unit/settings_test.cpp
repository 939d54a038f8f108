/*
 * Checks loading and saving of the settings through a fake registry, a fake driver and the panel.
 * Loading takes the two options first, then channel A, channel B and the window position, and
 * applies each value before it goes on to the next, so a failure leaves the earlier steps in
 * effect. Missing values are replaced by defaults that are written back at once. Saving writes the
 * position and then both codes, and leaves the options alone. Driver bytes, pauses, boxes and
 * registry writes share one log, which makes their order part of what is checked; registry reads
 * leave no entry.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "link/control_byte.h"
#include "switching/switching.h"

namespace selvix::testing {
namespace {

// Works on a registry without the key too, since a fresh rig can be filled through it. A test that
// wants to know whether the program made the key has to ask Has before it calls this.
FakeRegistry::Values& Settings(Rig& rig) {
  return rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
}

// Every value stored, none at its default.
FakeRegistry::Values FullSettings() {
  // Returns a new set on each call, so a test can alter its copy freely. The codes and positions
  // all differ from one another, so two values swapped by the loader would show.
  return {{"Wygaszenie", Dword(0)}, {"Razem", Dword(0)},         {"StanA", Dword(2)},
          {"StanB", Dword(3)},      {"Pozycja_gora", Dword(50)}, {"Pozycja_lewo", Dword(60)}};
}

const char* const kUnknownA = "box: Nieznany kod stanu kanału A !!!\n         Zalączam wejscie `1`";
const char* const kUnknownB = "box: Nieznany kod stanu kanału B !!!\n         Zalączam wejscie `1`";

TEST(LoadSettings, FirstStartWritesTheSixDefaultsAndSendsInputOneOnBothChannels) {
  Rig rig;
  rig.OpenLink();
  rig.program.settings.LoadSettings();
  // Each channel's byte is sent before its default is stored. FF appears twice because a byte
  // carries the state of both channels and is sent once per channel, here with both on input 1
  // each time.
  EXPECT_EQ(rig.log, (Log{"reg set Wygaszenie = 0", "reg set Razem = 0", "FT_Write FF",
                          "reg set StanA = 1", "FT_Write FF", "reg set StanB = 1",
                          "reg set Pozycja_gora = 193", "reg set Pozycja_lewo = 328"}));
  EXPECT_EQ(rig.panel.Left(), 328);
  EXPECT_EQ(rig.panel.Top(), 193);
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 1 lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 1 lit");
  EXPECT_EQ(Checks(rig.panel), "");
  EXPECT_EQ(rig.program.switching.Flag(Option::Blanking), 0);
  EXPECT_EQ(rig.program.switching.Flag(Option::Together), 0);
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 1);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 1);
  // The two options, the two codes and the two coordinates: after the first start nothing is
  // missing, so the next load finds every value.
  EXPECT_EQ(Settings(rig).size(), 6u);
}

TEST(LoadSettings, OnlyTheMissingValueIsWrittenTheOthersAreRead) {
  // The order is that of the load. The fallback is both the value expected in the registry and the
  // one the program must use in the same run.
  const std::pair<const char*, std::int32_t> defaults[] = {
      {"Wygaszenie", 0}, {"Razem", 0},         {"StanA", 1},
      {"StanB", 1},      {"Pozycja_gora", 193}, {"Pozycja_lewo", 328}};
  for (const auto& [missing, fallback] : defaults) {
    Rig rig;
    FakeRegistry::Values stored = FullSettings();
    stored.erase(missing);
    Settings(rig) = stored;
    rig.program.settings.LoadSettings();

    // One entry means that the five values present were read and not written back.
    EXPECT_EQ(rig.Only("reg"), (Log{"reg set " + std::string(missing) + " = " +
                                    std::to_string(fallback)}))
        << missing;
    auto expected = [&](const char* name) {
      // Comparing through std::string compares the text; two plain character pointers would be
      // compared by address.
      return name == std::string(missing) ? fallback : FullSettings()[name].dword;
    };
    EXPECT_EQ(rig.program.switching.Code(Channel::A), expected("StanA")) << missing;
    EXPECT_EQ(rig.program.switching.Code(Channel::B), expected("StanB")) << missing;
    EXPECT_EQ(rig.panel.Top(), expected("Pozycja_gora")) << missing;
    EXPECT_EQ(rig.panel.Left(), expected("Pozycja_lewo")) << missing;
    EXPECT_EQ(Settings(rig).size(), 6u) << missing;
  }
}

TEST(LoadSettings, AStoredPositionIsAppliedUnchanged) {
  Rig rig;
  FakeRegistry::Values stored = FullSettings();
  // A position left of the screen and one far below it: the loader does not limit coordinates, and
  // it does not write a corrected value back either.
  stored["Pozycja_lewo"] = Dword(-3000);
  stored["Pozycja_gora"] = Dword(40000);
  Settings(rig) = stored;
  rig.program.settings.LoadSettings();
  EXPECT_EQ(rig.panel.Left(), -3000);
  EXPECT_EQ(rig.panel.Top(), 40000);
  EXPECT_EQ(rig.Only("reg"), Log{});
}

TEST(LoadSettings, BlankingBlanksEachConnectedChannelWithItsPause) {
  Rig rig;
  rig.OpenLink();
  FakeRegistry::Values stored = FullSettings();
  stored["Wygaszenie"] = Dword(1);
  Settings(rig) = stored;
  rig.program.settings.LoadSettings();
  // Blanking sends the code plus 10, waits, then sends the code. Channel A goes 12, pause, 2 while
  // B still stands at its initial 1; channel B goes 13, pause, 3 with A already on 2. The pauses
  // therefore follow one another and are not shared.
  EXPECT_EQ(rig.log, (Log{WriteOf(12, 1), "sleep 500", WriteOf(2, 1), WriteOf(2, 13), "sleep 500",
                          WriteOf(2, 3)}));
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 2 lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 3 lit");
  EXPECT_EQ(Checks(rig.panel), "wyg");
}

TEST(LoadSettings, TogetherModeEndsBothChannelsOnChannelBsInputAndTheCloseSavesIt) {
  Rig rig;
  rig.OpenLink();
  FakeRegistry::Values stored = FullSettings();
  stored["Razem"] = Dword(1);
  Settings(rig) = stored;
  rig.program.settings.LoadSettings();
  // Loading A's 2 takes B along, giving 2 and 2; loading B's 3 then takes A along, giving 3 and 3.
  // The stored code of A lasts only until B is loaded.
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 2), WriteOf(3, 3)}));
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 3);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 3);
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 3 lit");
  EXPECT_EQ(Checks(rig.panel), "razem");

  rig.log.clear();
  rig.program.koniec();
  // The stored 2 of channel A is overwritten with 3 here, so a load in this mode followed by a
  // close makes the common input permanent.
  EXPECT_EQ(rig.log, (Log{"reg set Pozycja_lewo = 60", "reg set Pozycja_gora = 50",
                          "reg set StanA = 3", "reg set StanB = 3"}));
}

TEST(LoadSettings, AnyNonZeroOptionValueLoadsAsOn) {
  // 256 has a zero low byte and -1 is negative, so neither a cut to one byte nor a test for
  // greater than zero would pass. The flag kept in memory is 1 in each case, not the stored
  // number.
  for (std::int32_t stored : {2, -1, 256}) {
    Rig rig;
    rig.OpenLink();
    FakeRegistry::Values values = FullSettings();
    values["Wygaszenie"] = Dword(stored);
    values["Razem"] = Dword(stored);
    Settings(rig) = values;
    rig.program.settings.LoadSettings();
    EXPECT_EQ(rig.program.switching.Flag(Option::Blanking), 1) << stored;
    EXPECT_EQ(rig.program.switching.Flag(Option::Together), 1) << stored;
    EXPECT_EQ(Checks(rig.panel), "wyg razem") << stored;
    // Both options work: A is blanked together with B, both end on B's input.
    EXPECT_EQ(rig.log, (Log{WriteOf(12, 12), "sleep 500", WriteOf(2, 2), WriteOf(13, 13),
                            "sleep 500", WriteOf(3, 3)}))
        << stored;
  }
}

TEST(LoadSettings, AStoredDisconnectedCodeShowsTheChannelDisconnectedOnItsInput) {
  for (Channel channel : {Channel::A, Channel::B}) {
    Rig rig;
    rig.OpenLink();
    FakeRegistry::Values stored = FullSettings();
    // 13 stands for input 3 disconnected, that is 3 + 10. The other channel gets 1, so that its
    // own lit input can be told from the dark one.
    stored[channel == Channel::A ? "StanA" : "StanB"] = Dword(13);
    stored[channel == Channel::A ? "StanB" : "StanA"] = Dword(1);
    Settings(rig) = stored;
    rig.program.settings.LoadSettings();

    const bool a = channel == Channel::A;
    EXPECT_EQ(rig.program.switching.Code(channel), 13);
    EXPECT_EQ(rig.program.switching.Code(Other(channel)), 1);
    EXPECT_EQ(Look(rig.panel, channel), a ? "Kanał A - Rozłączony ! (red), none lit"
                                          : "Kanał B - Rozłączony ! (red), none lit");
    EXPECT_EQ(Look(rig.panel, Other(channel)), a ? "Kanał B, 1 lit" : "Kanał A, 1 lit");
    EXPECT_EQ(Checks(rig.panel), a ? "RozA" : "RozB");
    // With A disconnected, its 13 is sent at once and again with B's load, which changes nothing.
    // With B disconnected, the first byte still has B on its initial 1, and 13 follows in the
    // second.
    EXPECT_EQ(rig.log,
              (Log{a ? WriteOf(13, 1) : WriteOf(1, 1), a ? WriteOf(13, 1) : WriteOf(1, 13)}));
  }
}

// Codes the program never stores itself are applied as they are: the channel
// counts as connected, shows no lit input, and each write reports the code.
TEST(LoadSettings, AStoredCodeOutsideTheStatesIsAppliedUnchanged) {
  // 7, 0 and -3 lie below 10 and are blanked, to 17, 10 and 7; 10 itself is at the limit and is
  // sent without blanking.
  for (std::int32_t code : {7, 10, 0, -3}) {
    for (Channel channel : {Channel::A, Channel::B}) {
      Rig rig;
      rig.OpenLink();
      FakeRegistry::Values stored = FullSettings();
      stored["Wygaszenie"] = Dword(1);  // a code of 10 or more is never blanked
      stored[channel == Channel::A ? "StanA" : "StanB"] = Dword(code);
      stored[channel == Channel::A ? "StanB" : "StanA"] = Dword(4);
      Settings(rig) = stored;
      rig.program.settings.LoadSettings();

      const std::string name =
          std::string(channel == Channel::A ? "A " : "B ") + std::to_string(code);
      EXPECT_EQ(rig.program.switching.Code(channel), code) << name;
      EXPECT_EQ(Look(rig.panel, channel),
                channel == Channel::A ? "Kanał A, none lit" : "Kanał B, none lit")
          << name;
      // Just the blanking option is ticked. The disconnect box stays clear even for code 10, so
      // reaching 10 is not enough to count as disconnected.
      EXPECT_EQ(Checks(rig.panel), "wyg") << name;
      if (channel == Channel::A) {
        // A: code applied (blanked only when below 10); then B on 4, blanked.
        // Every byte carries the unknown code as input 1 connected.
        Log expected;
        // The blanked code is unknown as well, so it brings a box of its own. For -3 this is the
        // box, the write of 7 with B on its initial 1, and the pause.
        if (code < 10) expected = {kUnknownA, WriteOf(code + 10, 1), "sleep 500"};
        expected.insert(expected.end(), {kUnknownA, WriteOf(code, 1)});
        // B's blanking sends two more bytes, and the box for A comes before each of them, because
        // composing a byte looks at both channels. For 7 that makes four boxes in all, for 10
        // three.
        expected.insert(expected.end(),
                        {kUnknownA, WriteOf(code, 14), "sleep 500", kUnknownA, WriteOf(code, 4)});
        EXPECT_EQ(rig.log, expected) << name;
      } else {
        // A's load comes first and raises no box, since B is still on its initial 1 and both codes
        // are known at that point.
        Log expected = {WriteOf(14, 1), "sleep 500", WriteOf(4, 1)};
        if (code < 10) {
          expected.insert(expected.end(), {kUnknownB, WriteOf(4, code + 10), "sleep 500"});
        }
        // For code 10 this is the only write of channel B, so there is one box and no pause; for
        // the lower codes it follows the blanked write.
        expected.insert(expected.end(), {kUnknownB, WriteOf(4, code)});
        EXPECT_EQ(rig.log, expected) << name;
      }
    }
  }
}

TEST(LoadSettings, AKeyThatDoesNotOpenIsReportedAndNothingElseHappens) {
  Rig rig;
  rig.OpenLink();
  rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey));
  rig.program.settings.LoadSettings();
  // A key that does not open is answered with a box and an ordinary return, not with an exception.
  // No byte is sent either, so the switch keeps whatever it had.
  EXPECT_EQ(rig.log,
            (Log{"box: Błąd w dostępie do rejestru...Brak glownego klucza programu"}));
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, none lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, none lit");
  EXPECT_EQ(Checks(rig.panel), "");
  // The panel's own starting position, not the default of 328 and 193 that a load would have
  // written and applied.
  EXPECT_EQ(rig.panel.Left(), 483);
  EXPECT_EQ(rig.panel.Top(), 388);
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 1);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 1);
  EXPECT_EQ(rig.program.switching.Flag(Option::Blanking), 0);
  EXPECT_EQ(rig.program.switching.Flag(Option::Together), 0);
}

// Another type is refused by the size of its data: what fits in four bytes is
// "of the wrong type", anything longer cannot even be fetched.
TEST(LoadSettings, AValueOfAnotherTypeFailsByTheSizeOfItsData) {
  struct Case {
    RegistryValue value;
    const char* failure;
  };
  // Counted as two-byte characters with the terminator, "1" takes 4 bytes and just fits, while
  // "12" takes 6 and does not. The raw values of 4 and 5 bytes mark the same limit.
  const Case cases[] = {
      {Sz("1"), "Invalid data type for 'Razem'"},
      {Sz(""), "Invalid data type for 'Razem'"},
      {Sz("1", RegistryType::ExpandString), "Invalid data type for 'Razem'"},
      {OtherType(2), "Invalid data type for 'Razem'"},
      {OtherType(4), "Invalid data type for 'Razem'"},
      {Sz("12"), "Failed to get data for 'Razem'"},
      {OtherType(5), "Failed to get data for 'Razem'"},
      {OtherType(8), "Failed to get data for 'Razem'"},
  };
  for (const Case& c : cases) {
    Rig rig;
    FakeRegistry::Values stored = FullSettings();
    stored["Razem"] = c.value;
    Settings(rig) = stored;
    EXPECT_EQ(RegistryFailure([&] { rig.program.settings.LoadSettings(); }), c.failure)
        << "size " << c.value.size;
    // A value of the wrong type counts as present: the default is not written over it, and the
    // same failure will come back on the next start.
    EXPECT_EQ(rig.Only("reg"), Log{}) << "size " << c.value.size;
  }
}

TEST(LoadSettings, TheFailureNamesTheValueAndWhatWasDoneBeforeStaysDone) {
  const char* const names[] = {"Wygaszenie", "Razem",        "StanA",
                               "StanB",      "Pozycja_gora", "Pozycja_lewo"};
  for (const char* name : names) {
    Rig rig;
    rig.OpenLink();
    FakeRegistry::Values stored = FullSettings();
    stored[name] = Sz("1");
    Settings(rig) = stored;
    EXPECT_EQ(RegistryFailure([&] { rig.program.settings.LoadSettings(); }),
              "Invalid data type for '" + std::string(name) + "'");
    const std::string value(name);
    Log sent;
    // The options send nothing by themselves, and a bad StanA fails before its byte. From StanB
    // on, A's byte has gone out with B still on 1; from the position on, B's byte has gone out
    // too.
    if (value == "StanB" || value.starts_with("Pozycja")) sent.push_back(WriteOf(2, 1));
    if (value.starts_with("Pozycja")) sent.push_back(WriteOf(2, 3));
    EXPECT_EQ(rig.log, sent) << name;
  }
}

TEST(LoadSettings, AFailingWriteStopsTheLoadAtThatValue) {
  // The registry starts empty, so each value takes the path that writes its default. For the two
  // codes FT_Write stands before the failing entry: the switch has already been set although the
  // code could not be stored.
  const std::pair<const char*, Log> cases[] = {
      {"Wygaszenie", {"reg set Wygaszenie = 0 -> fail"}},
      {"Razem", {"reg set Wygaszenie = 0", "reg set Razem = 0 -> fail"}},
      {"StanA",
       {"reg set Wygaszenie = 0", "reg set Razem = 0", "FT_Write FF", "reg set StanA = 1 -> fail"}},
      {"StanB",
       {"reg set Wygaszenie = 0", "reg set Razem = 0", "FT_Write FF", "reg set StanA = 1",
        "FT_Write FF", "reg set StanB = 1 -> fail"}},
      {"Pozycja_gora",
       {"reg set Wygaszenie = 0", "reg set Razem = 0", "FT_Write FF", "reg set StanA = 1",
        "FT_Write FF", "reg set StanB = 1", "reg set Pozycja_gora = 193 -> fail"}},
      {"Pozycja_lewo",
       {"reg set Wygaszenie = 0", "reg set Razem = 0", "FT_Write FF", "reg set StanA = 1",
        "FT_Write FF", "reg set StanB = 1", "reg set Pozycja_gora = 193",
        "reg set Pozycja_lewo = 328 -> fail"}},
  };
  for (const auto& [name, log] : cases) {
    Rig rig;
    rig.OpenLink();
    rig.registry.failingWrites.insert(name);
    // The load does not catch the failure but lets it out to its caller, and no box is logged for
    // it.
    EXPECT_EQ(RegistryFailure([&] { rig.program.settings.LoadSettings(); }),
              "Failed to set data for '" + std::string(name) + "'");
    EXPECT_EQ(rig.log, log) << name;
  }
}

TEST(Koniec, SavesThePositionThenBothCodesAsTheEndOfTheSessionDoes) {
  // Lambdas without captures convert to plain function pointers, which lets one loop run both ways
  // of ending the program and hold them to the same log.
  const std::pair<const char*, void (*)(TestProgram&)> saves[] = {
      {"koniec", [](TestProgram& program) { program.koniec(); }},
      {"session end", [](TestProgram& program) { program.SessionEnds(); }}};
  for (const auto& [name, save] : saves) {
    Rig rig;
    rig.OpenLink();
    Settings(rig) = FullSettings();
    rig.panel.SetLeft(100);
    rig.panel.SetTop(200);
    // The codes are assigned directly instead of through clicks, so no byte reaches the log
    // although the link is open.
    Stan(rig.program.switching, Channel::A) = 12;
    Stan(rig.program.switching, Channel::B) = 4;
    // Both options are on in memory but 0 in the registry, so saving them by mistake would change
    // the stored values checked below.
    Flag(rig.program.switching, Option::Blanking) = 1;
    Flag(rig.program.switching, Option::Together) = 1;
    save(rig.program);
    EXPECT_EQ(rig.log, (Log{"reg set Pozycja_lewo = 100", "reg set Pozycja_gora = 200",
                            "reg set StanA = 12", "reg set StanB = 4"}))
        << name;
    // The options are not saved on close.
    EXPECT_EQ(Settings(rig)["Wygaszenie"].dword, 0) << name;
    EXPECT_EQ(Settings(rig)["Razem"].dword, 0) << name;
  }
}

TEST(Koniec, CreatesAMissingKey) {
  Rig rig;
  rig.program.koniec();
  ASSERT_TRUE(rig.registry.Has(RegistryRoot::CurrentUser, kSettingsKey));
  // The position and the codes make four. The options are still missing, and the next load will
  // fill them in with their defaults.
  EXPECT_EQ(Settings(rig).size(), 4u);
  EXPECT_EQ(Settings(rig)["Pozycja_lewo"].dword, 483);
}

TEST(Koniec, AKeyThatDoesNotOpenIsReportedAndNothingIsSaved) {
  Rig rig;
  rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey));
  // Only the failure to open the key is turned into a box. A write that fails after the key was
  // opened is thrown to the caller, as the next test shows.
  EXPECT_EQ(RegistryFailure([&] { rig.program.koniec(); }), "(no error)");
  EXPECT_EQ(rig.log, (Log{"box: Błąd w dostępie do rejestru...Zapis koncowy"}));
}

TEST(Koniec, AFailingWriteEscapesAndTheLaterValuesAreNotWritten) {
  // The values are written one by one with no rollback. When StanA fails, for example, the new
  // position is already stored, while both codes keep what the registry had.
  const std::pair<const char*, Log> cases[] = {
      {"Pozycja_lewo", {"reg set Pozycja_lewo = 100 -> fail"}},
      {"Pozycja_gora", {"reg set Pozycja_lewo = 100", "reg set Pozycja_gora = 200 -> fail"}},
      {"StanA",
       {"reg set Pozycja_lewo = 100", "reg set Pozycja_gora = 200", "reg set StanA = 3 -> fail"}},
      {"StanB",
       {"reg set Pozycja_lewo = 100", "reg set Pozycja_gora = 200", "reg set StanA = 3",
        "reg set StanB = 14 -> fail"}},
  };
  for (const auto& [name, log] : cases) {
    Rig rig;
    rig.registry.failingWrites.insert(name);
    rig.panel.SetLeft(100);
    rig.panel.SetTop(200);
    Stan(rig.program.switching, Channel::A) = 3;
    Stan(rig.program.switching, Channel::B) = 14;
    EXPECT_EQ(RegistryFailure([&] { rig.program.koniec(); }),
              "Failed to set data for '" + std::string(name) + "'");
    EXPECT_EQ(rig.log, log) << name;
  }
}

TEST(SaveAtSessionEnd, AFailureShowsNoBoxAndLeavesTheOlderValues) {
  struct Case {
    const char* name;
    bool locked;
    const char* failingWrite;
    Log log;
  };
  const Case cases[] = {
      {"key does not open", true, "", {}},
      {"first write fails", false, "Pozycja_lewo", {"reg set Pozycja_lewo = 100 -> fail"}},
      {"a code fails",
       false,
       "StanA",
       {"reg set Pozycja_lewo = 100", "reg set Pozycja_gora = 200", "reg set StanA = 3 -> fail"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    Settings(rig) = FullSettings();
    // Locked after the settings were filled in, so that there are older values whose survival can
    // be checked.
    if (c.locked) {
      rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey));
    }
    rig.registry.failingWrites.insert(c.failingWrite);
    rig.panel.SetLeft(100);
    rig.panel.SetTop(200);
    Stan(rig.program.switching, Channel::A) = 3;
    Stan(rig.program.switching, Channel::B) = 14;
    // Unlike koniec, this way neither throws nor shows a box: both kinds of failure, the key and a
    // write, end in a quiet return. The log holds just the writes that were tried.
    EXPECT_EQ(RegistryFailure([&] { rig.program.settings.SaveSettingsAtSessionEnd(); }), "(no error)")
        << c.name;
    EXPECT_EQ(rig.log, c.log) << c.name;
    // StanB is the last value written, so each of these failures comes before it and the registry
    // keeps 3 instead of the 14 in memory. Values written before the failure, such as the position
    // in the last row, are already the new ones.
    EXPECT_EQ(Settings(rig)["StanB"].dword, FullSettings()["StanB"].dword) << c.name;
  }
}

}  // namespace
}  // namespace selvix::testing
