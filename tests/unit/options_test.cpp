#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "link/control_byte.h"
#include "panel/panel_looks.h"
#include "switching/switching.h"

namespace selvix::testing {
namespace {

void ToggleDisconnect(TestProgram& program, Channel channel) {
  if (channel == Channel::A) {
    program.RozAClick();
  } else {
    program.RozBClick();
  }
}

// (own code, other code) as the switch sees them: channel A first.
std::string WriteFor(Channel channel, std::int32_t own, std::int32_t other) {
  return channel == Channel::A ? WriteOf(own, other) : WriteOf(other, own);
}

// --- Disconnecting and reconnecting a channel ---

TEST(DisconnectToggle, DisconnectingWithBlankingSendsOneByteWithoutAPause) {
  for (Channel channel : {Channel::A, Channel::B}) {
    Rig rig;
    rig.OpenLink();
    Flag(rig.program.switching, Option::Blanking) = 1;
    Show(rig, channel, 3);
    Show(rig, Other(channel), 2);
    const std::string otherBefore = Look(rig.panel, Other(channel));

    ToggleDisconnect(rig.program, channel);

    EXPECT_EQ(rig.log, (Log{WriteFor(channel, 13, 2)})) << ChannelName(channel);
    EXPECT_EQ(rig.program.switching.Code(channel), 13) << ChannelName(channel);
    EXPECT_EQ(Look(rig.panel, channel),
              "Kanał " + ChannelName(channel) + " - Rozłączony ! (red), none lit");
    EXPECT_EQ(Checks(rig.panel), channel == Channel::A ? "RozA" : "RozB");
    EXPECT_EQ(Look(rig.panel, Other(channel)), otherBefore);
    EXPECT_EQ(rig.program.switching.Code(Other(channel)), 2);
  }
}

TEST(DisconnectToggle, ReconnectingBlanksPausesThenConnects) {
  for (bool blanking : {false, true}) {
    for (Channel channel : {Channel::A, Channel::B}) {
      Rig rig;
      rig.OpenLink();
      Flag(rig.program.switching, Option::Blanking) = blanking;
      Show(rig, channel, 14);
      Show(rig, Other(channel), 1);

      ToggleDisconnect(rig.program, channel);
      rig.ElapseAll();

      const std::string name = ChannelName(channel) + (blanking ? " blanking" : "");
      Log expected;
      if (blanking) expected = {WriteFor(channel, 14, 1), "pause 500"};
      expected.push_back(WriteFor(channel, 4, 1));
      EXPECT_EQ(rig.log, expected) << name;
      EXPECT_EQ(rig.program.switching.Code(channel), 4) << name;
      EXPECT_EQ(Look(rig.panel, channel), "Kanał " + ChannelName(channel) + ", 4 lit") << name;
      EXPECT_EQ(Checks(rig.panel), "") << name;
    }
  }
}

TEST(DisconnectToggle, DisconnectingAndReconnectingBringsBackTheSameInput) {
  for (int n = 1; n <= 4; ++n) {
    Rig rig;
    rig.OpenLink();
    Show(rig, Channel::B, n);
    rig.program.RozBClick();
    EXPECT_EQ(rig.program.switching.Code(Channel::B), n + 10);
    rig.program.RozBClick();
    EXPECT_EQ(rig.program.switching.Code(Channel::B), n);
    EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, " + std::to_string(n) + " lit");
    EXPECT_EQ(rig.log, (Log{WriteOf(1, n + 10), WriteOf(1, n)}));
  }
}

// Together mode was turned on after B had been set to 3: disconnecting A moves
// B to A's input on the switch, and B's box shows it there.
TEST(DisconnectToggle, TogetherModeMovesTheOtherChannelAndItsLook) {
  Rig rig;
  rig.OpenLink();
  Show(rig, Channel::A, 1);
  Show(rig, Channel::B, 3);
  Flag(rig.program.switching, Option::Together) = 1;

  rig.program.RozAClick();

  EXPECT_EQ(rig.log, (Log{WriteOf(11, 1)}));
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 11);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 1);
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 1 lit");
  EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A - Rozłączony ! (red), none lit");
}

// The toggle goes by the look; a code that does not fit it turns the look
// alone.
TEST(DisconnectToggle, ACodeThatDoesNotFitTheMarkOnlyChangesMarkAndCaption) {
  struct Case {
    bool checked;
    std::int32_t code;
    const char* caption;
    bool checkedAfter;
  };
  const Case cases[] = {
      {true, 3, "Kanał %, 3 lit", false},
      {true, 10, "Kanał %, none lit", false},
      {false, 13, "Kanał % - Rozłączony ! (red), none lit", true},
      {false, 10, "Kanał % - Rozłączony ! (red), none lit", true},
  };
  for (Channel channel : {Channel::A, Channel::B}) {
    for (const Case& c : cases) {
      Rig rig;
      rig.OpenLink();
      Stan(rig.program.switching, channel) = c.code;
      Mark(rig.program, DisconnectItem(channel), c.checked);

      ToggleDisconnect(rig.program, channel);

      std::string look = c.caption;
      look.replace(look.find('%'), 1, ChannelName(channel));
      const std::string name = ChannelName(channel) + (c.checked ? " checked " : " unchecked ") +
                               std::to_string(c.code);
      EXPECT_EQ(rig.log, Log{}) << name;
      EXPECT_EQ(rig.program.switching.Code(channel), c.code) << name;
      EXPECT_EQ(Look(rig.panel, channel), look) << name;
      EXPECT_EQ(rig.panel.IsChecked(DisconnectItem(channel)), c.checkedAfter) << name;
    }
  }
}

// The look turns at once, before the switch is set, and the reconnected
// input shows lit while the pause runs.
TEST(DisconnectToggle, TheLookTurnsBeforeTheSwitchIsSet) {
  {
    TracingRig rig;
    Flag(rig.traced.switching, Option::Blanking) = 1;
    Stan(rig.traced.switching, Channel::A) = 13;
    Mark(rig.traced, CheckItem::RozA, true);
    rig.OpenTracedLink();
    rig.traced.RozAClick();
    rig.Elapse();
    EXPECT_EQ(rig.log, (Log{"look A: Kanał A, 3 lit", WriteOf(13, 1), "pause 500",
                            WriteOf(3, 1)}));
  }
  {
    TracingRig rig;
    rig.OpenTracedLink();
    Stan(rig.traced.switching, Channel::B) = 2;
    rig.traced.looks.ChannelsChanged();
    rig.log.clear();
    rig.traced.RozBClick();
    EXPECT_EQ(rig.log,
              (Log{"look B: Kanał B - Rozłączony ! (red), none lit", WriteOf(1, 12)}));
  }
}

// --- Blanking and together mode ---

struct OptionCase {
  const char* name;
  void (Program::*click)();
  CheckItem item;
  Option option;
  const char* value;
  const char* turningOnFailed;
  const char* turningOffFailed;
};

const OptionCase kOptions[] = {
    {"wyg", &Program::wygClick, CheckItem::wyg, Option::Blanking, "Wygaszenie",
     "box: Błąd w dostępie do rejestru...Zapis Wygaszenie true",
     "box: Błąd w dostępie do rejestru...Zapis Wygaszenie false"},
    {"razem", &Program::razemClick, CheckItem::razem, Option::Together, "Razem",
     "box: Błąd w dostępie do rejestru...Zapis Razem true",
     "box: Błąd w dostępie do rejestru...Zapis Razem false"},
};

TEST(OptionToggle, EachToggleIsStoredAtOnceAndSendsNothing) {
  for (const OptionCase& o : kOptions) {
    Rig rig;
    rig.OpenLink();
    Show(rig, Channel::A, 1);
    Show(rig, Channel::B, 3);

    (rig.program.*o.click)();
    EXPECT_EQ(rig.log, (Log{"reg set " + std::string(o.value) + " = 1"})) << o.name;
    EXPECT_EQ(rig.program.switching.Flag(o.option), 1) << o.name;
    EXPECT_EQ(Checks(rig.panel), o.name);
    EXPECT_EQ(rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)[o.value].dword, 1);

    rig.log.clear();
    (rig.program.*o.click)();
    EXPECT_EQ(rig.log, (Log{"reg set " + std::string(o.value) + " = 0"})) << o.name;
    EXPECT_EQ(rig.program.switching.Flag(o.option), 0) << o.name;
    EXPECT_EQ(Checks(rig.panel), "");
    EXPECT_EQ(rig.program.switching.Code(Channel::A), 1);
    EXPECT_EQ(rig.program.switching.Code(Channel::B), 3);
  }
}

TEST(OptionToggle, AKeyThatDoesNotOpenKeepsTheOldFlagButTogglesTheMark) {
  for (const OptionCase& o : kOptions) {
    for (bool before : {false, true}) {
      Rig rig;
      rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey));
      Mark(rig.program, o.item, before);

      (rig.program.*o.click)();

      const std::string name = std::string(o.name) + (before ? " turning off" : " turning on");
      EXPECT_EQ(rig.log, (Log{before ? o.turningOffFailed : o.turningOnFailed})) << name;
      EXPECT_EQ(rig.program.switching.Flag(o.option), before) << name;
      EXPECT_EQ(rig.panel.IsChecked(o.item), !before) << name;
    }
  }
}

TEST(OptionToggle, AFailingWriteEscapesAndKeepsTheOldFlag) {
  for (const OptionCase& o : kOptions) {
    for (bool before : {false, true}) {
      Rig rig;
      rig.registry.failingWrites.insert(o.value);
      Mark(rig.program, o.item, before);

      const std::string name = std::string(o.name) + (before ? " turning off" : " turning on");
      EXPECT_EQ(RegistryFailure([&] { (rig.program.*o.click)(); }),
                "Failed to set data for '" + std::string(o.value) + "'")
          << name;
      EXPECT_EQ(rig.program.switching.Flag(o.option), before) << name;
      EXPECT_EQ(rig.panel.IsChecked(o.item), !before) << name;
    }
  }
}

// The item and the option differ after a click that could not be stored; the
// next click goes by the item, as the user sees it, and once a click is
// stored the two agree again.
TEST(OptionToggle, AfterAClickThatCouldNotBeStoredTheNextGoesByTheItem) {
  for (const OptionCase& o : kOptions) {
    Rig rig;
    const std::string key = FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey);
    rig.registry.locked.insert(key);
    (rig.program.*o.click)();
    rig.registry.locked.erase(key);

    for (int on : {0, 1}) {
      rig.log.clear();
      (rig.program.*o.click)();
      EXPECT_EQ(rig.log, (Log{"reg set " + std::string(o.value) + " = " + std::to_string(on)}))
          << o.name;
      EXPECT_EQ(rig.program.switching.Flag(o.option), on) << o.name;
      EXPECT_EQ(rig.panel.IsChecked(o.item), on == 1) << o.name;
    }
  }
}

TEST(OptionToggle, BlankingThatCouldNotBeStoredStaysOff) {
  Rig rig;
  rig.OpenLink();
  rig.registry.locked.insert(FakeRegistry::Name(RegistryRoot::CurrentUser, kSettingsKey));
  rig.program.wygClick();
  EXPECT_TRUE(rig.panel.IsChecked(CheckItem::wyg));
  rig.log.clear();
  rig.program.InputClick(Channel::A, 2);
  EXPECT_EQ(rig.log, (Log{WriteOf(2, 1)}));
}

}  // namespace
}  // namespace selvix::testing

namespace selvix::testing {
namespace {

// Where an option counts from: a policy wins and greys the item (a click
// then changes nothing); then the user's own value; then the machine's
// default, which is not copied to the user; then off, stored. A machine
// value of another type, or other than 0 and 1, counts as none; such a
// policy turns the option off.
TEST(OptionSources, APolicyWinsThenTheUsersValueThenTheMachinesDefault) {
  constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";
  struct Case {
    const char* name;
    std::optional<RegistryValue> user, machine, policy;
    bool on;
    bool greyed;
    bool storedForUser;  // the default written to the user's key at the load
  };
  const Case cases[] = {
      {"nothing anywhere", {}, {}, {}, false, false, true},
      {"the user's own", Dword(1), Dword(0), {}, true, false, false},
      {"the machine's default", {}, Dword(1), {}, true, false, false},
      {"a policy over the user's", Dword(1), {}, Dword(0), false, true, false},
      {"a policy with no user value", {}, Dword(0), Dword(1), true, true, false},
      {"a machine value of another type", {}, Sz("1"), {}, false, false, true},
      {"a machine value out of range", {}, Dword(7), {}, false, false, true},
      {"a policy out of range", Dword(1), {}, Dword(2), false, true, false},
      {"a policy of another type", Dword(1), Dword(1), Sz("1"), false, true, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.OpenLink();
    if (c.user) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["Wygaszenie"] = *c.user;
    if (c.machine) rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["Wygaszenie"] = *c.machine;
    if (c.policy) {
      rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)["Wygaszenie"] =
          *c.policy;
    }

    rig.program.settings.LoadSettings();

    EXPECT_EQ(rig.program.switching.IsOn(Option::Blanking), c.on) << c.name;
    EXPECT_EQ(rig.panel.IsChecked(CheckItem::wyg), c.on) << c.name;
    EXPECT_EQ(rig.panel.State().IsEnabled(CheckItem::wyg), !c.greyed) << c.name;
    const bool stored = std::find(rig.log.begin(), rig.log.end(), "reg set Wygaszenie = 0") !=
                        rig.log.end();
    EXPECT_EQ(stored, c.storedForUser) << c.name;
    // Nothing is ever written under the machine's keys.
    if (c.machine) {
      EXPECT_EQ(rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["Wygaszenie"].dword,
                c.machine->dword) << c.name;
    }

    rig.log.clear();
    rig.program.wygClick();
    EXPECT_EQ(rig.program.switching.IsOn(Option::Blanking), c.greyed ? c.on : !c.on) << c.name;
    EXPECT_EQ(rig.Only("reg set"), c.greyed ? Log{} : Log{std::string("reg set Wygaszenie = ") +
                                                          (c.on ? "0" : "1")})
        << c.name;
  }
}

}  // namespace
}  // namespace selvix::testing
