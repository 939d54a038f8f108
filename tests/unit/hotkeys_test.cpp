/*
 * Checks how hotkey values are validated, loaded, saved, registered with the system and acted on.
 * A value holds a virtual key in its low byte and modifier flags in the byte above, so 0x0632 is
 * key 0x32 with Control and Alt. HotkeyValues and HotkeyTaken count from 0 while hotkey ids count
 * from 1: the action at index 1 goes by id 2. The fakes write to a log, so several tests fix the
 * order of the calls as well as their result.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "settings/hotkeys.h"

namespace selvix::testing {
namespace {

// A value is taken whole or becomes 0, which stands for no hotkey: 0x1041 is not trimmed to
// 0x0041. The stored side is 64 bits wide, so -1 and 0x10000 reach the check before anything can
// cut them to 16 bits.
TEST(Hotkeys, AStoredValueIsTakenOnlyAsAHotkeyControlsValue) {
  const std::pair<std::int64_t, std::uint16_t> cases[] = {
      {0, 0},           {0x0632, 0x0632},  // Ctrl+Alt+2
      {0x0170, 0x0170},  // Shift+F1
      {0x0070, 0x0070},  // F1 alone
      {0x0F41, 0x0F41},  // every flag
      {0x1041, 0},      {0x0600, 0},  // a flag not the control's; modifiers without a key
      {0x06FF, 0},      {0x10000, 0},      {-1, 0},
  };
  for (const auto& [stored, checked] : cases) {
    EXPECT_EQ(CheckedHotkey(stored), checked) << std::hex << stored;
  }
}

// Shift and Alt swap bits between the two encodings: Shift is 1 in the control's flags but 4 for
// the system, Alt the reverse, and Control is 2 in both. The 0x4000 in each result is Windows'
// MOD_NOREPEAT, which keeps a held key from firing again and again.
TEST(Hotkeys, TheControlsFlagsBecomeTheSystemsModifiers) {
  EXPECT_EQ(RegisterModifiers(0x0132), 0x4004u);  // Shift
  EXPECT_EQ(RegisterModifiers(0x0232), 0x4002u);  // Control
  EXPECT_EQ(RegisterModifiers(0x0432), 0x4001u);  // Alt
  EXPECT_EQ(RegisterModifiers(0x0F32), 0x4007u);  // all, the extended-key flag aside
  EXPECT_EQ(VirtualKey(0x0632), 0x32u);
}

TEST(Hotkeys, NoneIsSetByDefaultAndEachIsReadFromItsOwnValue) {
  Rig rig;
  EXPECT_EQ(LoadHotkeys(rig.registry), HotkeyValues{});
  FakeRegistry::Values& values = rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
  values["Skrot_A2"] = Dword(0x0632);
  values["Skrot_NastB"] = Dword(0x0170);
  // 1585 is 0x0631, which would pass as a number; stored as a string it leaves index 4 at 0.
  values["Skrot_B1"] = Sz("1585");
  values["Skrot_RozA"] = Dword(0x7777);
  HotkeyValues expected{};
  expected[1] = 0x0632;
  expected[11] = 0x0170;
  EXPECT_EQ(LoadHotkeys(rig.registry), expected);
  // Loading writes nothing back, not even over the values it turned down.
  EXPECT_TRUE(rig.log.empty());
}

// Actions without a hotkey are written too, as 0, so a cleared hotkey replaces the value stored
// before.
TEST(Hotkeys, SavingStoresEveryActionsValue) {
  Rig rig;
  HotkeyValues set{};
  set[8] = 0x0652;
  EXPECT_TRUE(SaveHotkeys(rig.registry, set));
  EXPECT_EQ(rig.log, (Log{"reg set Skrot_A1 = 0", "reg set Skrot_A2 = 0", "reg set Skrot_A3 = 0",
                          "reg set Skrot_A4 = 0", "reg set Skrot_B1 = 0", "reg set Skrot_B2 = 0",
                          "reg set Skrot_B3 = 0", "reg set Skrot_B4 = 0",
                          "reg set Skrot_RozA = 1618", "reg set Skrot_RozB = 0",
                          "reg set Skrot_NastA = 0", "reg set Skrot_NastB = 0",
                          "reg set Skrot_Preset1 = 0", "reg set Skrot_Preset2 = 0",
                          "reg set Skrot_Preset3 = 0", "reg set Skrot_Preset4 = 0",
                          "reg set Skrot_Preset5 = 0", "reg set Skrot_Preset6 = 0",
                          "reg set Skrot_Preset7 = 0", "reg set Skrot_Preset8 = 0"}));
  rig.registry.locked.insert("HKCU\\" + std::string(kSettingsKey));
  EXPECT_FALSE(SaveHotkeys(rig.registry, set));
}

TEST(Hotkeys, ACombinationAnotherProgramHoldsIsTakenAndTheOthersWork) {
  Log log;
  FakeRegistrar registrar(log);
  registrar.heldElsewhere = {"4003:32"};  // Ctrl+Alt+2
  HotkeyValues values{};
  values[1] = 0x0632;
  values[2] = 0x0633;
  const HotkeyTaken taken = RegisterHotkeys(registrar, values);
  HotkeyTaken expected{};
  expected[1] = true;
  EXPECT_EQ(taken, expected);
  Log dropped;
  // All 20 ids are dropped before the first is registered, whether or not they were held; values
  // of 0 are then passed over, which leaves ids 2 and 3.
  for (int id = 1; id <= 20; ++id) dropped.push_back("drop hotkey " + std::to_string(id));
  dropped.push_back("hotkey 2 4003:32 -> taken");
  dropped.push_back("hotkey 3 4003:33");
  EXPECT_EQ(log, dropped);
}

// Watches the channels as the tray and the remote clients do.
struct Watcher : SwitchingObserver {
  int told = 0;
  void ChannelsChanged() override { ++told; }
};

TEST(Hotkeys, EachActionSwitchesAsAClickWouldAndEveryViewFollows) {
  struct Case {
    const char* name;
    // Codes 1 to 4 name the connected input; a disconnected channel adds 10 and so remembers its
    // input: toggling 3 gives 13, toggling 12 gives 2.
    std::int32_t a, b;  // the codes before
    int id;
    Log writes;
    const char* lookA;
    const char* lookB;
  };
  const Case cases[] = {
      {"A to 2", 3, 4, 2, {WriteOf(2, 4)}, "Kanał A, 2 lit", "Kanał B, 4 lit"},
      {"B to 1 connects it", 3, 14, 5, {WriteOf(3, 1)}, "Kanał A, 3 lit", "Kanał B, 1 lit"},
      {"A's toggle disconnects", 3, 4, 9, {WriteOf(13, 4)}, "Kanał A - Rozłączony ! (red), none lit",
       "Kanał B, 4 lit"},
      {"B's toggle reconnects", 3, 12, 10, {WriteOf(3, 2)}, "Kanał A, 3 lit", "Kanał B, 2 lit"},
      {"A's next", 3, 4, 11, {WriteOf(4, 4)}, "Kanał A, 4 lit", "Kanał B, 4 lit"},
      {"B's next wraps", 3, 4, 12, {WriteOf(3, 1)}, "Kanał A, 3 lit", "Kanał B, 1 lit"},
      {"B's next on a disconnected channel", 3, 12, 12, {WriteOf(3, 3)}, "Kanał A, 3 lit",
       "Kanał B, 3 lit"},
      {"no such hotkey", 3, 4, 13, {}, "Kanał A, 3 lit", "Kanał B, 4 lit"},
      {"nor this", 3, 4, 0, {}, "Kanał A, 3 lit", "Kanał B, 4 lit"},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    Show(rig, Channel::A, c.a);
    Show(rig, Channel::B, c.b);
    Watcher watcher;
    // Attached after the starting codes are shown, so that told counts only what the hotkey
    // causes.
    rig.program.switching.Attach(watcher);
    rig.program.HotkeyPressed(c.id);
    EXPECT_EQ(rig.log, c.writes) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::A), c.lookA) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::B), c.lookB) << c.name;
    EXPECT_EQ(watcher.told, c.writes.empty() ? 0 : 1) << c.name;
  }
}

TEST(Hotkeys, TheMenuItemOpensTheDialog) {
  Rig rig;
  rig.program.SkrotyClick();
  EXPECT_EQ(rig.log, (Log{"hotkeys dialog"}));
}

}  // namespace
}  // namespace selvix::testing
