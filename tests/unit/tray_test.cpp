#include <gtest/gtest.h>

#include "fakes.h"
#include "panel/tray.h"

namespace selvix::testing {
namespace {

TEST(Tray, TheTooltipGivesBothChannels) {
  const struct {
    std::int32_t a, b;
    const char* tooltip;
  } cases[] = {
      {2, 14, "A: Wejście 2, B: rozłączony"},
      {11, 4, "A: rozłączony, B: Wejście 4"},
      {10, 0, "A: nieznany stan, B: nieznany stan"},
  };
  for (const auto& c : cases) {
    Rig rig;
    Stan(rig.program.switching, Channel::A) = c.a;
    Stan(rig.program.switching, Channel::B) = c.b;
    EXPECT_EQ(TrayTooltip(rig.program.switching), c.tooltip);
  }
}

// The menu as lines: "[x]" checked, "(o)" a checked radio item, "( )" one
// not; a submenu's items after its own, indented.
Log Lines(const std::vector<TrayMenuItem>& menu, const std::string& indent = "") {
  Log lines;
  for (const TrayMenuItem& item : menu) {
    if (item.text.empty()) {
      lines.push_back(indent + "---");
      continue;
    }
    std::string mark = item.radio ? (item.checked ? "(o) " : "( ) ") : (item.checked ? "[x] " : "");
    lines.push_back(indent + mark + item.text +
                    (item.command ? " " + std::to_string(item.command) : ""));
    for (std::string& line : Lines(item.submenu, indent + "  ")) lines.push_back(std::move(line));
  }
  return lines;
}

TEST(Tray, TheMenuListsEachChannelsInputsAndToggles) {
  Rig rig;
  Show(rig, Channel::A, 3);
  Show(rig, Channel::B, 12);
  EXPECT_EQ(Lines(rig.program.TrayMenu()),
            (Log{"Kanał A", "( ) Wejście 1 401", "( ) Wejście 2 402", "(o) Wejście 3 403",
                 "( ) Wejście 4 404", "Rozłącz kanał \"A\" 421", "---", "Kanał B",
                 "( ) Wejście 1 411", "( ) Wejście 2 412", "( ) Wejście 3 413",
                 "( ) Wejście 4 414", "[x] Rozłącz kanał \"B\" 422", "---", "Presety",
                 "  Zapisz jako preset… 511", "  Usuń preset… 512", "---", "Pokaż okno 431",
                 "Zakończ 432"}));
}

TEST(Tray, TheMenusCommandsSwitchAsTheWindowsWouldAndTheWindowFollows) {
  const struct {
    const char* name;
    int command;
    bool ran;
    Log writes;
    const char* lookA;
    const char* lookB;
  } cases[] = {
      {"A to 4", kTrayInputA + 3, true, {WriteOf(4, 12)}, "Kanał A, 4 lit",
       "Kanał B - Rozłączony ! (red), none lit"},
      {"B to 1 connects it", kTrayInputB, true, {WriteOf(3, 1)}, "Kanał A, 3 lit",
       "Kanał B, 1 lit"},
      {"A's toggle", kTrayDisconnectA, true, {WriteOf(13, 12)},
       "Kanał A - Rozłączony ! (red), none lit", "Kanał B - Rozłączony ! (red), none lit"},
      {"B's toggle", kTrayDisconnectB, true, {WriteOf(3, 2)}, "Kanał A, 3 lit", "Kanał B, 2 lit"},
      {"show window", kTrayShowWindow, false, {}, "Kanał A, 3 lit",
       "Kanał B - Rozłączony ! (red), none lit"},
      {"none", 405, false, {}, "Kanał A, 3 lit", "Kanał B - Rozłączony ! (red), none lit"},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.OpenLink();
    Show(rig, Channel::A, 3);
    Show(rig, Channel::B, 12);
    EXPECT_EQ(rig.program.RunTrayCommand(c.command), c.ran) << c.name;
    EXPECT_EQ(rig.log, c.writes) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::A), c.lookA) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::B), c.lookB) << c.name;
  }
}

TEST(Tray, TheStoredChoiceIsMarkedAndShownAsTheWindowOpens) {
  const struct {
    const char* name;
    std::optional<RegistryValue> stored;
    bool on;
  } cases[] = {
      {"none stored", std::nullopt, false},
      {"on", Dword(1), true},
      {"any other number", Dword(7), true},
      {"off", Dword(0), false},
      {"another type", Sz("1"), false},
  };
  for (const auto& c : cases) {
    Rig rig;
    if (c.stored) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["Zasobnik"] = *c.stored;
    rig.program.tray.Load();
    EXPECT_EQ(rig.log, (Log{std::string("tray icon ") + (c.on ? "on" : "off")})) << c.name;
    EXPECT_EQ(Checks(rig.panel), c.on ? "Zasobnik" : "") << c.name;
  }
}

// A machine default counts for a user without a value of their own; a
// policy wins over the user's and greys the item, whose click then changes
// nothing.
TEST(Tray, APolicyWinsAndAMachineDefaultCountsForAUserWithoutAValue) {
  const struct {
    const char* name;
    std::optional<RegistryValue> user, machine, policy;
    bool on, greyed;
  } cases[] = {
      {"the machine's default", std::nullopt, Dword(1), std::nullopt, true, false},
      {"the user's over the machine's", Dword(0), Dword(1), std::nullopt, false, false},
      {"a policy over the user's", Dword(1), std::nullopt, Dword(0), false, true},
  };
  for (const auto& c : cases) {
    Rig rig;
    if (c.user) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["Zasobnik"] = *c.user;
    if (c.machine) rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["Zasobnik"] = *c.machine;
    if (c.policy) {
      rig.registry.At(RegistryRoot::LocalMachine, "Software\\Policies\\TAVERON\\selvix",
                      RegistryView::Wide64)["Zasobnik"] = *c.policy;
    }
    rig.program.tray.Load();
    EXPECT_EQ(rig.program.tray.Shown(), c.on) << c.name;
    EXPECT_EQ(rig.panel.State().IsEnabled(CheckItem::Zasobnik), !c.greyed) << c.name;
    rig.log.clear();
    rig.program.ZasobnikClick();
    EXPECT_EQ(rig.program.tray.Shown(), c.greyed ? c.on : !c.on) << c.name;
    EXPECT_EQ(rig.Only("reg set").size(), c.greyed ? 0u : 1u) << c.name;
  }
}

TEST(Tray, TheMenuItemTurnsTheIconAndStoresTheChoiceAtOnce) {
  Rig rig;
  rig.program.ZasobnikClick();
  rig.program.ZasobnikClick();
  rig.program.ZasobnikClick();
  EXPECT_EQ(rig.log, (Log{"tray icon on", "reg set Zasobnik = 1", "tray icon off",
                          "reg set Zasobnik = 0", "tray icon on", "reg set Zasobnik = 1"}));
  EXPECT_EQ(Checks(rig.panel), "Zasobnik");

  rig.log.clear();
  rig.registry.locked.insert("HKCU\\" + std::string(kSettingsKey));
  rig.program.ZasobnikClick();
  EXPECT_EQ(rig.log, (Log{"tray icon off", "box: Błąd w dostępie do rejestru...Zapis Zasobnik"}));
  EXPECT_EQ(Checks(rig.panel), "");
}

}  // namespace
}  // namespace selvix::testing
