#include <gtest/gtest.h>

#include <algorithm>

#include "app/command_run.h"
#include "fakes.h"

namespace selvix::testing {
namespace {

// The stored settings: A on `a`, B on `b`, the options as given.
void Store(Rig& rig, std::int32_t a, std::int32_t b, bool blanking = false, bool together = false) {
  FakeRegistry::Values& values = rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
  values["Wygaszenie"] = Dword(blanking ? 1 : 0);
  values["Razem"] = Dword(together ? 1 : 0);
  values["StanA"] = Dword(a);
  values["StanB"] = Dword(b);
  values["Pozycja_gora"] = Dword(100);
  values["Pozycja_lewo"] = Dword(200);
}

SwitchCommand Parsed(std::vector<std::string> arguments) {
  const CommandLine line = ParseCommandLine(arguments);
  EXPECT_EQ(line.kind, CommandLineKind::Command);
  return line.command;
}

ExitCode RunArguments(Rig& rig, std::vector<std::string> arguments) {
  return rig.program.RunCommand(Parsed(std::move(arguments)), rig.console, rig.handOff);
}

// The log from the first line that starts with `first` on.
Log From(const Log& log, const std::string& first) {
  for (auto it = log.begin(); it != log.end(); ++it) {
    if (it->starts_with(first)) return Log(it, log.end());
  }
  return {};
}

std::int32_t StoredCode(Rig& rig, const char* name) {
  return rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)[name].dword;
}

Log Then(Log first, const Log& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A run alone: the start lock and the instance mutex taken, the switch opened
// silently; at its end the switch closed, the instance mutex let go of, then
// the lock.
const Log kOpenSilently = {kTakeLock,          kTakeInstance,         "FT_OpenEx selvix 2",
                           "FT_ResetDevice",   "FT_SetDivisor 2048", "FT_SetBitMode FF 1"};
const Log kCloseAndLetGo = {"FT_Close", kReleaseInstance, kReleaseLock};

TEST(CommandRun, WithoutARunningCopyDoesItAsAnAutoStartAndStoresTheCodes) {
  Rig rig;
  Store(rig, 3, 4);
  EXPECT_EQ(RunArguments(rig, {"A=2"}), ExitCode::Done);
  EXPECT_EQ(rig.log, Then(kOpenSilently, {
                                             WriteOf(3, 1),  // the stored state, as an auto start sends it
                                             WriteOf(3, 4),
                                             WriteOf(2, 4),  // the command
                                             "reg set StanA = 2",
                                             "reg set StanB = 4",
                                             "FT_Close",
                                             kReleaseInstance,
                                             kReleaseLock,
                                         }));
  EXPECT_EQ(StoredCode(rig, "StanA"), 2);
  EXPECT_EQ(StoredCode(rig, "StanB"), 4);
}

TEST(CommandRun, AppliesTheStoredOptionsAsAClickDoes) {
  struct Case {
    const char* name;
    bool blanking, together;
    std::vector<std::string> arguments;
    Log after;  // from the command's first write on, up to the end's
  };
  const Case cases[] = {
      {"blanking", true, false, {"A=2"},
       {WriteOf(12, 4), "sleep 500", WriteOf(2, 4), "reg set StanA = 2", "reg set StanB = 4"}},
      {"together", false, true, {"A=2"},
       {WriteOf(2, 2), "reg set StanA = 2", "reg set StanB = 2"}},
      {"two channels in one change", false, false, {"B=1", "A=2"},
       {WriteOf(2, 1), "reg set StanA = 2", "reg set StanB = 1"}},
      {"two channels, one blanking for both", true, true, {"A=2", "B=off"},
       {WriteOf(12, 14), "sleep 500", WriteOf(2, 14), "reg set StanA = 2", "reg set StanB = 14"}},
      {"disconnect without a pause", true, false, {"B=off"},
       {WriteOf(4, 14), "reg set StanA = 4", "reg set StanB = 14"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    Store(rig, 4, 4, c.blanking, c.together);
    EXPECT_EQ(RunArguments(rig, c.arguments), ExitCode::Done) << c.name;
    // The load ends on (4, 4); the command's writes follow its last one.
    Log log = rig.log;
    const auto load = std::find(log.rbegin(), log.rend(), WriteOf(4, 4));
    ASSERT_NE(load, log.rend()) << c.name;
    EXPECT_EQ(Log(load.base(), log.end()), Then(c.after, kCloseAndLetGo)) << c.name;
  }
}

TEST(CommandRun, ReconnectsOnTheStoredInput) {
  Rig rig;
  Store(rig, 13, 2);
  EXPECT_EQ(RunArguments(rig, {"a=ON"}), ExitCode::Done);
  EXPECT_EQ(From(rig.log, "reg set"), Then({"reg set StanA = 3", "reg set StanB = 2"}, kCloseAndLetGo));
  EXPECT_EQ(rig.Only("FT_Write").back(), WriteOf(3, 2));
}

TEST(CommandRun, WithTheSwitchMissingStoresTheStateAndSaysSoWithoutABox) {
  Rig rig;
  rig.driver.attached.clear();
  Store(rig, 3, 4);
  EXPECT_EQ(RunArguments(rig, {"B=2"}), ExitCode::NotConnected);
  // Nothing was opened, so nothing is closed.
  EXPECT_EQ(rig.log, (Log{kTakeLock, kTakeInstance, "FT_OpenEx selvix 2 -> fail",
                          "reg set StanA = 3", "reg set StanB = 2", kReleaseInstance, kReleaseLock,
                          "err: Przełącznik nie jest podłączony; stan zapisano i zostanie "
                          "wysłany po podłączeniu."}));
}

// Alone, `status` reads the stored codes and only opens the switch to learn
// whether it is there: whatever the options, nothing is sent and nothing is
// stored.
TEST(CommandRun, StatusAloneReadsTheStoredCodesAndSendsNothing) {
  const std::string kNotConnected =
      "err: Przełącznik nie jest podłączony; stan zapisano i zostanie wysłany po podłączeniu.";
  struct Case {
    const char* name;
    bool attached;
    std::optional<FakeRegistry::Values> stored;  // none: no settings key
    ExitCode exit;
    Log after;  // after the claim
  };
  const Case cases[] = {
      {"blanking on", true,
       FakeRegistry::Values{{"StanA", Dword(13)}, {"StanB", Dword(4)}, {"Wygaszenie", Dword(1)}},
       ExitCode::Done,
       {"FT_OpenEx selvix 2", "FT_Close", kReleaseInstance, kReleaseLock,
        "out: A=off:3 B=4 switch=connected"}},
      {"together on, the switch missing", false,
       FakeRegistry::Values{{"StanA", Dword(2)}, {"StanB", Dword(14)}, {"Razem", Dword(1)}},
       ExitCode::NotConnected,
       {"FT_OpenEx selvix 2 -> fail", kReleaseInstance, kReleaseLock,
        "out: A=2 B=off:4 switch=missing", kNotConnected}},
      {"codes the program does not make", true,
       FakeRegistry::Values{{"StanA", Dword(7)}, {"StanB", Dword(0)}}, ExitCode::Done,
       {"FT_OpenEx selvix 2", "FT_Close", kReleaseInstance, kReleaseLock,
        "out: A=invalid B=invalid switch=connected"}},
      {"no codes stored: as a first start stores them", true,
       FakeRegistry::Values{{"Wygaszenie", Dword(1)}}, ExitCode::Done,
       {"FT_OpenEx selvix 2", "FT_Close", kReleaseInstance, kReleaseLock,
        "out: A=1 B=1 switch=connected"}},
      {"no settings key", true, std::nullopt, ExitCode::Done,
       {"FT_OpenEx selvix 2", "FT_Close", kReleaseInstance, kReleaseLock,
        "out: A=1 B=1 switch=connected"}},
      {"a code of the wrong type", true,
       FakeRegistry::Values{{"StanA", Dword(2)}, {"StanB", Sz("4")}}, ExitCode::BadCommand,
       {kReleaseInstance, kReleaseLock, "err: Invalid data type for 'StanB'"}},
  };
  for (const Case& c : cases) {
    Rig rig;
    if (!c.attached) rig.driver.attached.clear();
    if (c.stored) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = *c.stored;
    EXPECT_EQ(RunArguments(rig, {"status"}), c.exit) << c.name;
    // The log holds every registry write: there is none. Nor is a key made.
    EXPECT_EQ(rig.log, Then({kTakeLock, kTakeInstance}, c.after)) << c.name;
    EXPECT_EQ(rig.registry.Has(RegistryRoot::CurrentUser, kSettingsKey), c.stored.has_value())
        << c.name;
  }
}

// A command run that works alone and does not end within the wait keeps the
// start lock: the run ends as when the running copy does not answer, having
// touched nothing and handed nothing over.
TEST(CommandRun, ACommandWorkingAloneTooLongEndsTheRunWithCode3) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"A=2"}, {"status"}}) {
    Rig rig;
    rig.system.startLock = MutexTaking::HeldElsewhere;
    rig.handOff.answer = PackReply({ExitCode::Done, 2, 1, true});
    EXPECT_EQ(RunArguments(rig, arguments), ExitCode::NoAnswer) << arguments[0];
    EXPECT_EQ(rig.log, (Log{kTakeLock, "err: Uruchomiony program nie odpowiedział."}))
        << arguments[0];
  }
}

TEST(CommandRun, ASettingsFailureIsAMessageOnStandardError) {
  Rig rig;
  Store(rig, 3, 4);
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["StanA"] = Sz("3");
  EXPECT_EQ(RunArguments(rig, {"A=1"}), ExitCode::BadCommand);
  // The switch is closed and both mutexes let go of all the same.
  EXPECT_EQ(Log(rig.log.end() - 4, rig.log.end()),
            Then(kCloseAndLetGo, {"err: Invalid data type for 'StanA'"}));
  EXPECT_TRUE(rig.Only("box").empty());
  EXPECT_TRUE(rig.Only("error box").empty());
}

TEST(CommandRun, WithARunningCopyHandsTheCommandOverAndReportsItsAnswer) {
  struct Case {
    const char* name;
    MutexTaking mutex;
    std::vector<std::string> arguments;
    std::optional<std::uint32_t> answer;
    ExitCode exit;
    Log console;
  };
  const std::uint32_t connected = PackReply({ExitCode::Done, 2, 14, true});
  const std::uint32_t missing = PackReply({ExitCode::NotConnected, 2, 14, false});
  const Case cases[] = {
      {"switched", MutexTaking::HeldElsewhere, {"a=2", "B=OFF"}, connected, ExitCode::Done, {}},
      {"status", MutexTaking::HeldElsewhere, {"status"}, connected, ExitCode::Done,
       {"out: A=2 B=off:4 switch=connected"}},
      {"switch missing", MutexTaking::HeldElsewhere, {"status"}, missing,
       ExitCode::NotConnected,
       {"out: A=2 B=off:4 switch=missing",
        "err: Przełącznik nie jest podłączony; stan zapisano i zostanie wysłany po podłączeniu."}},
      {"a copy under another token", MutexTaking::AccessDenied, {"B=1"}, connected,
       ExitCode::Done, {}},
      {"no answer", MutexTaking::HeldElsewhere, {"A=1"}, std::nullopt, ExitCode::NoAnswer,
       {"err: Uruchomiony program nie odpowiedział."}},
      {"an answer that is not one", MutexTaking::HeldElsewhere, {"A=1"}, 1u,
       ExitCode::NoAnswer, {"err: Uruchomiony program nie odpowiedział."}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system.mutex = c.mutex;
    rig.handOff.answer = c.answer;
    EXPECT_EQ(RunArguments(rig, c.arguments), c.exit) << c.name;
    // Nothing of its own: no driver, no registry, no box; the start lock let
    // go of before the hand-off.
    Log expected = {kTakeLock, kTakeInstance, kReleaseLock,
                    "hand off " + CommandText(ParseCommandLine(c.arguments).command)};
    expected.insert(expected.end(), c.console.begin(), c.console.end());
    EXPECT_EQ(rig.log, expected) << c.name;
  }
}

TEST(CommandRun, ABadCommandNamesWhatWasNotUnderstoodWithTheUsage) {
  Rig rig;
  EXPECT_EQ(RefuseCommand("C=1", rig.console), ExitCode::BadCommand);
  EXPECT_EQ(rig.log, (Log{"err: Nieznane polecenie: C=1",
                          "err: Użycie: selvix.exe A=1..4|A=off|A=on [B=1..4|B=off|B=on]  lub  "
                          "selvix.exe preset=1..8|preset=nazwa  lub  selvix.exe status"}));
}

// A window that watches the channels, as the tray and remote clients do.
struct Watcher : SwitchingObserver {
  int told = 0;
  void ChannelsChanged() override { ++told; }
};

TEST(CommandRun, TheRunningCopyCarriesOutWhatIsHandedToItAsAClick) {
  Rig rig;
  rig.OpenLink();
  Show(rig, Channel::A, 3);
  Show(rig, Channel::B, 4);
  Watcher watcher;
  rig.program.switching.Attach(watcher);

  EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff("A=2 B=off")),
            (HandOffReply{ExitCode::Done, 2, 14, true}));
  // Both channels named: one change.
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 14)}));
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 2 lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B - Rozłączony ! (red), none lit");
  EXPECT_EQ(Checks(rig.panel), "RozB");
  EXPECT_EQ(watcher.told, 1);

  // Reconnecting keeps the input; an order that changes nothing sends nothing.
  rig.log.clear();
  EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff("B=on A=on")),
            (HandOffReply{ExitCode::Done, 2, 4, true}));
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 4)}));
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 4 lit");

  rig.log.clear();
  EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff("status")),
            (HandOffReply{ExitCode::Done, 2, 4, true}));
  EXPECT_TRUE(rig.log.empty());
}

TEST(CommandRun, TheRunningCopyRefusesATextThatIsNoCommand) {
  for (const std::string& text : std::vector<std::string>{"", "C=1", "A=5", "A=1 A=2", "auto", "A=1 " + std::string(80, ' ')}) {
    Rig rig;
    rig.OpenLink();
    EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff(text)),
              (HandOffReply{ExitCode::BadCommand, 1, 1, true}))
        << "[" << text << "]";
    EXPECT_TRUE(rig.log.empty()) << "[" << text << "]";
  }
}

TEST(CommandRun, TheRunningCopyAnswersNotConnectedWhenTheSwitchIsNotThere) {
  Rig rig;
  rig.driver.attached.clear();
  rig.OpenLink();
  EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff("A=3")),
            (HandOffReply{ExitCode::NotConnected, 3, 1, false}));
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 3 lit");
}

}  // namespace
}  // namespace selvix::testing
