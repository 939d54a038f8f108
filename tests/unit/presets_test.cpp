// Presets: their stored forms, where each slot counts from, matching, finding
// by number or name, saving and removing, and a recall as one change.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/command_run.h"
#include "fakes.h"
#include "panel/tray.h"
#include "settings/presets.h"

namespace selvix::testing {
namespace {

constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";

FakeRegistry::Values& User(Rig& rig) {
  return rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
}
FakeRegistry::Values& Machine(Rig& rig) {
  return rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey);
}
FakeRegistry::Values& Policy(Rig& rig) {
  return rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64);
}

TEST(Presets, StoredChannelsReadOnlyInTheStatusLinesForm) {
  const std::vector<std::pair<std::string, std::optional<PresetCodes>>> cases = {
      {"A=2 B=off:3", PresetCodes{2, 13}},
      {"A=1 B=4", PresetCodes{1, 4}},
      {"A=off:1 B=off:1", PresetCodes{11, 11}},
      {"A=off:4 B=2", PresetCodes{14, 2}},
      {"", std::nullopt},
      {"A=2", std::nullopt},
      {"B=2 A=3", std::nullopt},
      {"A=5 B=1", std::nullopt},
      {"A=0 B=1", std::nullopt},
      {"A=12 B=1", std::nullopt},
      {"A=off B=1", std::nullopt},
      {"A=off:0 B=1", std::nullopt},
      {"A=on B=1", std::nullopt},
      {"a=2 b=3", std::nullopt},
      {"A=2  B=3", std::nullopt},
      {" A=2 B=3", std::nullopt},
      {"A=2 B=3 ", std::nullopt},
      {"A=2 B=3 switch=connected", std::nullopt},
      {"A=invalid B=1", std::nullopt},
      {"A=2 B=off:3" + std::string(100, ' '), std::nullopt},
  };
  for (const auto& [text, codes] : cases) {
    EXPECT_EQ(ParseChannels(text), codes) << "[" << text << "]";
    if (codes) {
      EXPECT_EQ(ChannelsText((*codes)[0], (*codes)[1]), text);
    }
  }
}

TEST(Presets, NamesCompareWithoutRegardToCaseInPolishToo) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"Wykład", "wykład", true},
      {"WYKŁAD", "wykład", true},
      {"ĄĆĘŁŃÓŚŹŻ", "ąćęłńóśźż", true},
      {"Przerwa", "PRZERWA", true},
      {"Wykład", "Wyklad", false},
      {"Wykład", "Wykład ", false},
      {"Sala 1", "Sala 2", false},
      {"ź", "ż", false},
      {"", "", true},
  };
  for (const auto& [one, other, same] : cases) {
    EXPECT_EQ(SameName(one, other), same) << one << " / " << other;
    EXPECT_EQ(SameName(other, one), same) << other << " / " << one;
  }
}

// Each slot's values as one source has them, and the slot as it counts.
TEST(Presets, EachSlotCountsFromThePolicyTheUsersOwnOrTheMachinesDefault) {
  struct Case {
    const char* name;
    FakeRegistry::Values user, machine, policy;
    std::optional<Preset> counted;
    bool fixed;
  };
  const Case cases[] = {
      {"the user's", {{"Preset3", Sz("A=2 B=off:3")}, {"NazwaPresetu3", Sz("Wykład")}}, {}, {},
       Preset{"Wykład", {2, 13}}, false},
      {"no name", {{"Preset3", Sz("A=1 B=1")}}, {}, {}, Preset{"", {1, 1}}, false},
      {"a name not valid", {{"Preset3", Sz("A=1 B=1")}, {"NazwaPresetu3", Sz(std::string(65, 'x'))}},
       {}, {}, Preset{"", {1, 1}}, false},
      {"a name alone", {{"NazwaPresetu3", Sz("Wykład")}}, {}, {}, std::nullopt, false},
      {"malformed", {{"Preset3", Sz("A=2 B=5")}, {"NazwaPresetu3", Sz("Wykład")}}, {}, {},
       std::nullopt, false},
      {"another type", {{"Preset3", Dword(2)}}, {}, {}, std::nullopt, false},
      {"an expandable text", {{"Preset3", Sz("A=2 B=3", RegistryType::ExpandString)}}, {}, {},
       std::nullopt, false},
      {"the machine's default", {}, {{"Preset3", Sz("A=4 B=4")}, {"NazwaPresetu3", Sz("Przerwa")}},
       {}, Preset{"Przerwa", {4, 4}}, false},
      {"the user's own over the default",
       {{"Preset3", Sz("A=1 B=2")}}, {{"Preset3", Sz("A=4 B=4")}, {"NazwaPresetu3", Sz("Przerwa")}},
       {}, Preset{"", {1, 2}}, false},
      {"emptied by the user over the default", {{"Preset3", Sz("")}, {"NazwaPresetu3", Sz("")}},
       {{"Preset3", Sz("A=4 B=4")}}, {}, std::nullopt, false},
      {"a malformed default", {}, {{"Preset3", Sz("A=4")}}, {}, std::nullopt, false},
      {"the policy's, fixed", {{"Preset3", Sz("A=1 B=2")}, {"NazwaPresetu3", Sz("Moja")}},
       {{"Preset3", Sz("A=4 B=4")}},
       {{"Preset3", Sz("A=off:2 B=3")}, {"NazwaPresetu3", Sz("Prezentacja")}},
       Preset{"Prezentacja", {12, 3}}, true},
      {"a malformed policy: empty and fixed", {{"Preset3", Sz("A=1 B=2")}}, {},
       {{"Preset3", Binary({1, 0, 0, 0})}}, std::nullopt, true},
      {"a policy's name alone fixes nothing", {{"Preset3", Sz("A=1 B=2")}}, {},
       {{"NazwaPresetu3", Sz("Prezentacja")}}, Preset{"", {1, 2}}, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    User(rig) = c.user;
    Machine(rig) = c.machine;
    Policy(rig) = c.policy;
    PresetStore presets(rig.registry);
    presets.Load();
    const std::optional<Preset>& counted = presets.At(3);
    EXPECT_EQ(counted.has_value(), c.counted.has_value()) << c.name;
    if (counted && c.counted) {
      EXPECT_EQ(counted->name, c.counted->name) << c.name;
      EXPECT_EQ(counted->codes, c.counted->codes) << c.name;
    }
    EXPECT_EQ(presets.Fixed(3), c.fixed) << c.name;
    for (int other = 1; other <= kPresetSlots; ++other) {
      if (other != 3) {
        EXPECT_FALSE(presets.At(other)) << c.name << " slot " << other;
      }
    }
  }
}

TEST(Presets, MatchingAndFindingByNumberOrName) {
  Rig rig;
  User(rig) = {{"Preset2", Sz("A=2 B=off:3")}, {"NazwaPresetu2", Sz("Wykład")},
               {"Preset5", Sz("A=2 B=off:3")}, {"NazwaPresetu5", Sz("Drugi")},
               {"Preset7", Sz("A=off:1 B=off:1")}, {"NazwaPresetu7", Sz("Przerwa")}};
  PresetStore presets(rig.registry);
  presets.Load();
  // The lowest slot that matches both codes, the disconnected state included.
  EXPECT_EQ(presets.Matching(2, 13), 2);
  EXPECT_EQ(presets.Matching(11, 11), 7);
  EXPECT_EQ(presets.Matching(2, 3), std::nullopt);
  EXPECT_EQ(presets.Matching(13, 2), std::nullopt);
  EXPECT_EQ(presets.Matching(0, 0), std::nullopt);

  const std::vector<std::pair<std::string, std::optional<int>>> finds = {
      {"2", 2}, {"7", 7}, {"WYKŁAD", 2}, {"wykład", 2}, {"drugi", 5}, {"przerwa", 7},
      {"1", std::nullopt}, {"8", std::nullopt}, {"9", std::nullopt}, {"0", std::nullopt},
      {"02", std::nullopt}, {"Wyklad", std::nullopt}, {"", std::nullopt},
      {"\xC5", std::nullopt},
  };
  for (const auto& [text, slot] : finds) EXPECT_EQ(presets.Find(text), slot) << text;
}

TEST(Presets, SavingAndRemovingStoreTheUsersValuesButNeverAPolicysSlot) {
  Rig rig;
  Machine(rig) = {{"Preset1", Sz("A=4 B=4")}, {"NazwaPresetu1", Sz("Domyślny")}};
  Policy(rig) = {{"Preset2", Sz("A=1 B=1")}};
  PresetStore presets(rig.registry);
  presets.Load();
  rig.log.clear();

  EXPECT_TRUE(presets.Save(4, Preset{"Wykład", {2, 13}}));
  EXPECT_FALSE(presets.Save(2, Preset{"Mój", {3, 3}}));  // the policy's
  EXPECT_FALSE(presets.Save(9, Preset{"Za daleko", {3, 3}}));
  EXPECT_FALSE(presets.Save(5, Preset{std::string(65, 'x'), {3, 3}}));
  EXPECT_FALSE(presets.Save(5, Preset{"Zły kod", {10, 3}}));
  EXPECT_TRUE(presets.Remove(1));  // the machine's default is hidden
  EXPECT_FALSE(presets.Remove(2));
  EXPECT_EQ(rig.log, (Log{"reg set Preset4 = \"A=2 B=off:3\"", "reg set NazwaPresetu4 = \"Wykład\"",
                          "reg set Preset1 = \"\"", "reg set NazwaPresetu1 = \"\""}));
  EXPECT_EQ(presets.Find("wykład"), 4);
  EXPECT_FALSE(presets.At(1));

  // As the next run reads them.
  PresetStore next(rig.registry);
  next.Load();
  EXPECT_EQ(next.Find("wykład"), 4);
  EXPECT_FALSE(next.At(1));
  EXPECT_EQ(next.Matching(1, 1), 2);
}

// A recall names both channels: one change, each channel as the preset has
// it (a disconnected one on its own input), together mode not applied, one
// blanking for both.
TEST(Presets, ARecallIsOneChangeOfBothChannels) {
  struct Case {
    const char* name;
    bool blanking, together;
    std::string preset;  // stored as Preset1
    Log writes;          // then, after one pause, when blanked
    Log afterPause;
    const char* lookA;
    const char* lookB;
  };
  const Case cases[] = {
      {"plain", false, false, "A=2 B=off:3", {WriteOf(2, 13)}, {}, "Kanał A, 2 lit",
       "Kanał B - Rozłączony ! (red), none lit"},
      {"blanked once", true, false, "A=2 B=1", {WriteOf(12, 11)}, {WriteOf(2, 1)},
       "Kanał A, 2 lit", "Kanał B, 1 lit"},
      {"together not applied", true, true, "A=off:2 B=4", {WriteOf(12, 14)}, {WriteOf(12, 4)},
       "Kanał A - Rozłączony ! (red), none lit", "Kanał B, 4 lit"},
      {"both disconnected: no blanking", true, false, "A=off:1 B=off:2", {WriteOf(11, 12)}, {},
       "Kanał A - Rozłączony ! (red), none lit", "Kanał B - Rozłączony ! (red), none lit"},
  };
  for (const Case& c : cases) {
    Rig rig;
    User(rig) = {{"Preset1", Sz(c.preset)}, {"NazwaPresetu1", Sz("Wykład")}};
    rig.OpenLink();
    Show(rig, Channel::A, 3);
    Show(rig, Channel::B, 4);
    Flag(rig.program.switching, Option::Blanking) = c.blanking ? 1 : 0;
    Flag(rig.program.switching, Option::Together) = c.together ? 1 : 0;
    rig.log.clear();
    const PresetCodes codes = *ParseChannels(c.preset);
    EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff("PRESET=wykład")),
              (HandOffReply{ExitCode::Done, codes[0], codes[1], true}))
        << c.name;
    EXPECT_EQ(rig.Only("FT_Write"), c.writes) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::A), c.lookA) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::B), c.lookB) << c.name;
    rig.log.clear();
    rig.ElapseAll();
    EXPECT_EQ(rig.Only("FT_Write"), c.afterPause) << c.name;
  }
}

TEST(Presets, ACommandForAnEmptySlotOrAnUnknownNameChangesNothing) {
  for (const std::string& text : std::vector<std::string>{"preset=2", "preset=Nikt", "preset=9",
                                                          "preset=" + std::string(70, 'x')}) {
    Rig rig;
    User(rig) = {{"Preset1", Sz("A=2 B=2")}, {"NazwaPresetu1", Sz("Wykład")},
                 {"Preset2", Sz("A=7 B=2")}};
    rig.OpenLink();
    EXPECT_EQ(UnpackReply(rig.program.AnswerHandOff(text)),
              (HandOffReply{ExitCode::BadCommand, 1, 1, true}))
        << text;
    EXPECT_TRUE(rig.Only("FT_Write").empty()) << text;
  }
}

// Alone, a recall is done as an auto start does it and stores both codes; an
// empty slot opens nothing and ends with the usage; `status`, alone or
// through a running copy, names the preset that matches.
TEST(Presets, TheCommandLineRecallsAloneAndTheStatusNamesTheMatchingPreset) {
  const std::string kUsage =
      "err: Użycie: selvix.exe A=1..4|A=off|A=on [B=1..4|B=off|B=on]  lub  "
      "selvix.exe preset=1..8|preset=nazwa  lub  selvix.exe status";
  const auto run = [](Rig& rig, const std::string& argument) {
    return rig.program.RunCommand(ParseCommandLine({argument}).command, rig.console, rig.handOff);
  };
  const auto stored = [](Rig& rig) {
    FakeRegistry::Values& values = User(rig);
    values["StanA"] = Dword(3);
    values["StanB"] = Dword(4);
    values["Preset6"] = Sz("A=1 B=off:2");
    values["NazwaPresetu6"] = Sz("Przerwa");
  };
  {
    Rig rig;
    stored(rig);
    EXPECT_EQ(run(rig, "preset=PRZERWA"), ExitCode::Done);
    EXPECT_EQ(rig.Only("FT_Write").back(), WriteOf(1, 12));
    EXPECT_EQ(User(rig)["StanA"].dword, 1);
    EXPECT_EQ(User(rig)["StanB"].dword, 12);
    rig.log.clear();
    EXPECT_EQ(run(rig, "status"), ExitCode::Done);
    EXPECT_EQ(rig.Only("out:"), (Log{"out: A=1 B=off:2 switch=connected preset=6"}));
  }
  {
    Rig rig;
    stored(rig);
    EXPECT_EQ(run(rig, "preset=5"), ExitCode::BadCommand);
    EXPECT_EQ(rig.log, (Log{kTakeLock, kTakeInstance, kReleaseInstance, kReleaseLock, kUsage}));
  }
  {
    Rig rig;
    stored(rig);
    rig.system.mutex = MutexTaking::HeldElsewhere;
    rig.handOff.answer = PackReply({ExitCode::Done, 1, 12, true});
    EXPECT_EQ(run(rig, "status"), ExitCode::Done);
    EXPECT_EQ(rig.Only("out:"), (Log{"out: A=1 B=off:2 switch=connected preset=6"}));
    rig.log.clear();
    rig.handOff.answer = PackReply({ExitCode::BadCommand, 3, 4, true});
    EXPECT_EQ(run(rig, "preset=Nikt"), ExitCode::BadCommand);
    EXPECT_EQ(rig.log, (Log{kTakeLock, kTakeInstance, kReleaseLock, "hand off preset=Nikt", kUsage}));
  }
}

// The menu's items, one line each: "501 &1 Wykład [x]".
std::vector<std::string> MenuLines(const Rig& rig) {
  std::vector<std::string> lines;
  for (const PresetMenuItem& item : rig.program.PresetMenu()) {
    lines.push_back(std::to_string(item.command) + " " + item.text + (item.checked ? " [x]" : ""));
  }
  return lines;
}

// The window: the menu lists the presets, the matching one checked, a name's
// "&" shown as itself; its items recall them as the window's own change.
TEST(Presets, TheWindowsMenuRecallsThePresets) {
  Rig rig;
  User(rig) = {{"Preset1", Sz("A=2 B=off:3")}, {"NazwaPresetu1", Sz("Wykład")},
               {"Preset3", Sz("A=1 B=1")}, {"Preset4", Sz("A=1 B=2")}, {"NazwaPresetu4", Sz("R&D")}};
  Policy(rig) = {{"Preset2", Sz("A=4 B=4")}, {"NazwaPresetu2", Sz("Szkoła")}};
  rig.program.presets.Load();
  rig.OpenLink();
  Show(rig, Channel::A, 3);
  Show(rig, Channel::B, 4);
  EXPECT_EQ(MenuLines(rig), (std::vector<std::string>{"501 &1 Wykład", "502 &2 Szkoła", "503 &3",
                                                      "504 &4 R&&D", "0 ",
                                                      "511 Zapisz jako preset…",
                                                      "512 Usuń preset…"}));

  rig.log.clear();
  EXPECT_TRUE(rig.program.MenuCommand(501));
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 13)}));
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B - Rozłączony ! (red), none lit");
  EXPECT_EQ(MenuLines(rig)[0], "501 &1 Wykład [x]");
  EXPECT_TRUE(rig.program.MenuCommand(505));  // slot 5 is empty: nothing to recall
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 13)}));

  // Without presets, only saving and removing.
  Rig none;
  EXPECT_EQ(MenuLines(none),
            (std::vector<std::string>{"511 Zapisz jako preset…", "512 Usuń preset…"}));
}

// Saving: the dialog lists all eight slots, the policy's greyed, the
// matching slot chosen with its name; the core refuses a fixed slot, a slot
// out of range and a name that is not valid whatever the dialog sends, and
// stores the state as it is at the OK.
TEST(Presets, SavingChoosesTheSlotInTheDialogAndNeverWritesAPolicysSlot) {
  Rig rig;
  User(rig) = {{"Preset1", Sz("A=2 B=off:3")}, {"NazwaPresetu1", Sz("Wykład")},
               {"Preset3", Sz("A=1 B=1")}};
  Policy(rig) = {{"Preset2", Sz("A=4 B=4")}, {"NazwaPresetu2", Sz("Szkoła")}};
  rig.program.presets.Load();
  rig.OpenLink();
  Show(rig, Channel::A, 2);
  Show(rig, Channel::B, 13);
  rig.log.clear();
  rig.dialogs.presetChoices = {{2, "Mój"},          {9, "Za daleko"},  {0, "Żaden"},
                               {4, "Tab\tulator"},  {4, std::string(65, 'x')},
                               {4, "Prezentacja"}};
  EXPECT_TRUE(rig.program.MenuCommand(kPresetSave));
  const char* const fixed =
      "Preset 2 jest ustalony przez administratora i nie może zostać zmieniony !!!";
  const char* const badName =
      "Nazwa może mieć najwyżej 64 znaki i nie może zawierać znaków sterujących !!!";
  EXPECT_EQ(rig.log,
            (Log{"preset dialog [Zapisz jako preset] (o) &1 Wykład ( ) &2 Szkoła [greyed] ( ) &3 "
                 "( ) &4 (pusty) ( ) &5 (pusty) ( ) &6 (pusty) ( ) &7 (pusty) ( ) &8 (pusty), "
                 "name \"Wykład\"",
                 std::string("preset dialog OK 2 \"Mój\": ") + fixed,
                 "preset dialog OK 9 \"Za daleko\": Numer presetu musi być od 1 do 8 !!!",
                 "preset dialog OK 0 \"Żaden\": Numer presetu musi być od 1 do 8 !!!",
                 std::string("preset dialog OK 4 \"Tab\tulator\": ") + badName,
                 "preset dialog OK 4 \"" + std::string(65, 'x') + "\": " + badName,
                 "reg set Preset4 = \"A=2 B=off:3\"", "reg set NazwaPresetu4 = \"Prezentacja\"",
                 "preset dialog OK 4 \"Prezentacja\""}));
  EXPECT_EQ(rig.program.presets.Find("PREZENTACJA"), 4);
  EXPECT_EQ(rig.program.presets.At(2)->name, "Szkoła");

  // Cancelled: nothing stored. With no slot matching, the first free one is
  // chosen.
  rig.log.clear();
  Show(rig, Channel::A, 3);
  rig.log.clear();
  rig.program.MenuCommand(kPresetSave);
  EXPECT_EQ(rig.log, (Log{"preset dialog [Zapisz jako preset] ( ) &1 Wykład ( ) &2 Szkoła "
                          "[greyed] ( ) &3 ( ) &4 Prezentacja (o) &5 (pusty) ( ) &6 (pusty) ( ) "
                          "&7 (pusty) ( ) &8 (pusty), name \"\""}));

  // A write that fails: the preset holds for this run, and a box says so.
  rig.registry.failingWrites = {"NazwaPresetu6"};
  rig.dialogs.presetChoices = {{6, "Próba"}};
  rig.log.clear();
  rig.program.MenuCommand(kPresetSave);
  EXPECT_EQ(rig.Only("box"), (Log{"box: Błąd w dostępie do rejestru...Zapis presetu"}));
  EXPECT_EQ(rig.program.presets.Find("próba"), 6);
}

// Removing: the dialog lists the defined presets, the policy's greyed; the
// one chosen is emptied, a fixed one never.
TEST(Presets, RemovingChoosesADefinedPresetAndNeverAPolicys) {
  Rig rig;
  User(rig) = {{"Preset1", Sz("A=2 B=off:3")}, {"NazwaPresetu1", Sz("Wykład")},
               {"Preset4", Sz("A=1 B=1")}};
  Policy(rig) = {{"Preset2", Sz("A=4 B=4")}, {"NazwaPresetu2", Sz("Szkoła")}};
  rig.program.presets.Load();
  rig.OpenLink();
  Show(rig, Channel::A, 1);
  Show(rig, Channel::B, 1);
  rig.log.clear();
  rig.dialogs.presetChoices = {{2, ""}, {4, ""}};
  EXPECT_TRUE(rig.program.MenuCommand(kPresetRemove));
  EXPECT_EQ(rig.log, (Log{"preset dialog [Usuń preset] ( ) &1 Wykład ( ) &2 Szkoła [greyed] (o) &4",
                          "preset dialog OK 2 \"\": Preset 2 jest ustalony przez administratora "
                          "i nie może zostać zmieniony !!!",
                          "reg set Preset4 = \"\"", "reg set NazwaPresetu4 = \"\"",
                          "preset dialog OK 4 \"\""}));
  EXPECT_FALSE(rig.program.presets.At(4));
  EXPECT_TRUE(rig.program.presets.At(2));
}

// The slot chosen as the dialog opens, and a box in place of a dialog that
// would offer nothing.
TEST(Presets, TheDialogsChooseTheMatchingSlotElseAFreeOneNeverAFixedOne) {
  const PresetCodes state{3, 14};
  const auto all = [](const char* channels) {
    FakeRegistry::Values values;
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
      values["Preset" + std::to_string(slot)] = Sz(channels);
    }
    return values;
  };
  const struct {
    const char* name;
    FakeRegistry::Values user;
    FakeRegistry::Values policy;
    std::optional<int> save;    // the slot chosen; none: a box
    std::optional<int> remove;
  } cases[] = {
      {"none defined", {}, {}, 1, std::nullopt},
      {"the first fixed", {}, {{"Preset1", Sz("A=1 B=1")}}, 2, std::nullopt},
      {"the matching one", {{"Preset1", Sz("A=1 B=1")}, {"Preset5", Sz("A=3 B=off:4")}}, {}, 5, 5},
      {"the matching one fixed",
       {{"Preset1", Sz("A=1 B=1")}},
       {{"Preset2", Sz("A=3 B=off:4")}, {"Preset3", Sz("zły")}},
       4,
       1},
      {"a fixed one matching first, one of the user's after it",
       {{"Preset1", Sz("A=1 B=1")}, {"Preset6", Sz("A=3 B=off:4")}},
       {{"Preset2", Sz("A=3 B=off:4")}},
       6,
       6},
      {"all defined, none matching", all("A=1 B=1"), {}, 1, 1},
      {"all fixed", {}, all("A=1 B=1"), std::nullopt, std::nullopt},
      {"all fixed, malformed", {}, all("?"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Rig rig;
    User(rig) = c.user;
    Policy(rig) = c.policy;
    rig.program.presets.Load();
    const std::optional<PresetChoice> save = SaveChoice(rig.program.presets, state[0], state[1]);
    const std::optional<PresetChoice> remove =
        RemoveChoice(rig.program.presets, state[0], state[1]);
    EXPECT_EQ(save ? std::optional<int>(save->chosen) : std::nullopt, c.save) << c.name;
    EXPECT_EQ(remove ? std::optional<int>(remove->chosen) : std::nullopt, c.remove) << c.name;
    if (save) {
      EXPECT_EQ(save->slots.size(), 8u) << c.name;
      for (const PresetSlotChoice& slot : save->slots) {
        EXPECT_EQ(slot.enabled, !rig.program.presets.Fixed(slot.slot)) << c.name << slot.slot;
      }
    }
    if (remove) {
      for (const PresetSlotChoice& slot : remove->slots) {
        EXPECT_TRUE(rig.program.presets.At(slot.slot)) << c.name << slot.slot;
      }
    }

    rig.log.clear();
    rig.program.MenuCommand(kPresetSave);
    rig.program.MenuCommand(kPresetRemove);
    Log boxes;
    if (!c.save) {
      boxes.push_back("box: Wszystkie presety są ustalone przez administratora i nie mogą zostać "
                      "zmienione !!!");
    }
    if (!c.remove) boxes.push_back("box: Brak presetów, które można usunąć !!!");
    EXPECT_EQ(rig.Only("box"), boxes) << c.name;
    EXPECT_EQ(rig.Only("preset dialog").size(), 2 - boxes.size()) << c.name;
  }
}

// The icon's menu: a "Presety" submenu of the window's menu's items before
// "Pokaż okno", the matching preset checked; its items and the hotkeys
// recall them as one change, and its saving and removing open the same
// dialogs.
TEST(Presets, TheIconsMenuAndTheHotkeysRecallSaveAndRemoveThePresets) {
  Rig rig;
  User(rig) = {{"Preset2", Sz("A=off:1 B=4")}, {"NazwaPresetu2", Sz("Przerwa")},
               {"Preset5", Sz("A=3 B=off:4")}};
  rig.program.presets.Load();
  rig.OpenLink();
  Show(rig, Channel::A, 3);
  Show(rig, Channel::B, 14);
  const std::vector<TrayMenuItem> menu = rig.program.TrayMenu();
  ASSERT_EQ(menu.size(), 18u);
  const TrayMenuItem& presetsItem = menu[14];
  EXPECT_EQ((std::tuple{presetsItem.command, presetsItem.text, menu[15].text, menu[16].command}),
            (std::tuple{0, std::string("Presety"), std::string(), int{kTrayShowWindow}}));
  std::vector<std::string> lines;
  for (const TrayMenuItem& item : presetsItem.submenu) {
    lines.push_back(std::to_string(item.command) + " " + item.text + (item.checked ? " [x]" : ""));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"502 &2 Przerwa", "505 &5 [x]", "0 ",
                                             "511 Zapisz jako preset…", "512 Usuń preset…"}));

  EXPECT_TRUE(rig.program.RunTrayCommand(502));
  EXPECT_EQ(rig.log, (Log{WriteOf(11, 4)}));
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A - Rozłączony ! (red), none lit");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 4 lit");

  // Preset 5's hotkey (id 17), and that of an empty slot (id 20).
  rig.log.clear();
  rig.program.HotkeyPressed(17);
  rig.program.HotkeyPressed(20);
  EXPECT_EQ(rig.log, (Log{WriteOf(3, 14)}));

  rig.log.clear();
  rig.dialogs.presetChoices = {{1, "Z ikony"}, {5, ""}};
  EXPECT_TRUE(rig.program.RunTrayCommand(kPresetSave));
  EXPECT_TRUE(rig.program.RunTrayCommand(kPresetRemove));
  EXPECT_EQ(rig.Only("reg set"),
            (Log{"reg set Preset1 = \"A=3 B=off:4\"", "reg set NazwaPresetu1 = \"Z ikony\"",
                 "reg set Preset5 = \"\"", "reg set NazwaPresetu5 = \"\""}));
  EXPECT_EQ(rig.dialogs.presetDialog.title, "Usuń preset");
  EXPECT_EQ(rig.program.presets.Matching(3, 14), 1);
}

}  // namespace
}  // namespace selvix::testing
