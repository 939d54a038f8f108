// Every policy as it is read: a value the program reads wins over the
// user's, and any other value that is set there (another type, a number out
// of range) counts as the policy's strictest reading, never as none. The
// user has a value of their own in every case (the server on, an option on,
// a hotkey, a name), which a policy counted as none would let through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/names.h"
#include "domain/texts.h"
#include "fakes.h"
#include "settings/allowed_clients.h"
#include "settings/hotkeys.h"
#include "settings/remote_settings.h"

namespace selvix::testing {
namespace {

constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";

// A REG_DWORD 1 of only two bytes.
RegistryValue ShortDword() {
  RegistryValue value = Dword(1);
  value.size = 2;
  return value;
}

// Values set as a policy that are not what any number policy reads.
const std::vector<RegistryValue>& NotNumbers() {
  static const std::vector<RegistryValue> values = {
      Sz("0"),
      Sz("1"),
      Sz("1", RegistryType::ExpandString),
      Binary({0, 0, 0, 0}),
      Binary({1, 0, 0, 0}),
      OtherType(8),  // a REG_QWORD
      OtherType(0),  // REG_NONE
      ShortDword(),
  };
  return values;
}

// A short description of a value, for the failure messages.
std::string Describe(const RegistryValue& value) {
  switch (value.type) {
    case RegistryType::Dword:
      return "REG_DWORD " + std::to_string(value.dword) + " of " + std::to_string(value.size);
    case RegistryType::String: return "REG_SZ \"" + value.text + "\"";
    case RegistryType::ExpandString: return "REG_EXPAND_SZ \"" + value.text + "\"";
    case RegistryType::Binary: return "REG_BINARY of " + std::to_string(value.size);
    case RegistryType::Other: return "another type of " + std::to_string(value.size);
  }
  return "?";
}

// Each number policy with the values it reads and what they give, and the
// numbers it does not read; every one of those and every NotNumbers() value
// gives `strictest`.
struct NumberPolicy {
  const char* name;
  std::vector<std::pair<std::int32_t, std::int32_t>> read;  // policy -> outcome
  std::vector<std::int32_t> outOfRange;
  std::int32_t strictest;
};

template <typename Outcome>
void CheckPolicy(const NumberPolicy& policy, std::int32_t users, Outcome outcome) {
  std::vector<std::pair<RegistryValue, std::int32_t>> cases;
  for (const auto& [value, gives] : policy.read) cases.emplace_back(Dword(value), gives);
  for (const std::int32_t value : policy.outOfRange) {
    cases.emplace_back(Dword(value), policy.strictest);
  }
  for (const RegistryValue& value : NotNumbers()) cases.emplace_back(value, policy.strictest);
  for (const auto& [value, expected] : cases) {
    Rig rig;
    rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)[policy.name] = Dword(users);
    rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)[policy.name] =
        value;
    const auto [got, fixed] = outcome(rig);
    EXPECT_EQ(got, expected) << policy.name << " " << Describe(value);
    EXPECT_TRUE(fixed) << policy.name << " " << Describe(value);
  }
}

TEST(Policies, TheOptionsAreOffUnlessThePolicySaysZeroOrOne) {
  for (const auto& [name, option, item] :
       {std::tuple{"Wygaszenie", Option::Blanking, CheckItem::wyg},
        std::tuple{"Razem", Option::Together, CheckItem::razem}}) {
    CheckPolicy({name, {{0, 0}, {1, 1}}, {2, -1, 0x100}, 0}, 1, [&](Rig& rig) {
      rig.program.settings.LoadSettings();
      const bool on = rig.program.switching.IsOn(option);
      EXPECT_EQ(rig.panel.IsChecked(item), on) << name;
      return std::pair{std::int32_t{on}, !rig.panel.State().IsEnabled(item)};
    });
  }
}

// The icon reads any number, as the user's value does (not 0: on).
TEST(Policies, TheTrayIconIsHiddenUnlessThePolicyIsANumber) {
  CheckPolicy({"Zasobnik", {{0, 0}, {1, 1}, {7, 1}}, {}, 0}, 1, [](Rig& rig) {
    rig.program.tray.Load();
    return std::pair{std::int32_t{rig.program.tray.Shown()},
                     !rig.panel.State().IsEnabled(CheckItem::Zasobnik)};
  });
}

// The user has the server on, for every address, on port 9300.
TEST(Policies, TheServerStaysOffAndOnThisComputerUnlessThePolicyIsRead) {
  const auto load = [](Rig& rig) {
    FakeRegistry::Values& own = rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
    own["Zdalne"] = Dword(1);
    own["ZdalnySiec"] = Dword(1);
    own["ZdalnyPort"] = Dword(9300);
    RemoteFixed fixed;
    const RemoteSettings settings = LoadRemoteSettings(rig.registry, &fixed);
    return std::tuple{settings, fixed};
  };
  CheckPolicy({"Zdalne", {{0, 0}, {1, 1}}, {2, -1}, 0}, 1, [&](Rig& rig) {
    const auto [settings, fixed] = load(rig);
    EXPECT_TRUE(settings.everyAddress);
    EXPECT_EQ(settings.port, 9300);
    return std::pair{std::int32_t{settings.on}, fixed.on && !fixed.port && !fixed.everyAddress};
  });
  CheckPolicy({"ZdalnySiec", {{0, 0}, {1, 1}}, {2, -1}, 0}, 1, [&](Rig& rig) {
    const auto [settings, fixed] = load(rig);
    EXPECT_TRUE(settings.on);
    return std::pair{std::int32_t{settings.everyAddress}, fixed.everyAddress && !fixed.on};
  });
  // A port that cannot be read forbids the server (outcome 0); one that can
  // is the port, the server on as the user has it.
  CheckPolicy({"ZdalnyPort", {{1, 1}, {9200, 9200}, {65535, 65535}}, {0, -1, 65536}, 0}, 9300,
              [&](Rig& rig) {
                const auto [settings, fixed] = load(rig);
                EXPECT_TRUE(settings.everyAddress);
                return std::pair{settings.on ? std::int32_t{settings.port} : 0,
                                 fixed.port && fixed.on != settings.on};
              });
}

// The user has the announcement on: a policy that cannot be read turns it off.
TEST(Policies, TheServerIsNotAnnouncedUnlessThePolicyIsRead) {
  CheckPolicy({"ZdalneOgloszenie", {{0, 0}, {1, 1}}, {2, -1}, 0}, 1, [](Rig& rig) {
    RemoteFixed fixed;
    const RemoteSettings settings = LoadRemoteSettings(rig.registry, &fixed);
    return std::pair{std::int32_t{settings.announce}, fixed.announce && !fixed.name};
  });
}

// A router's name policy that is no name fixes the default name: the user's
// own name no longer counts, as for any policy the program cannot read.
TEST(Policies, ARoutersNamePolicyThatIsNoNameFixesTheDefaultName) {
  const std::vector<std::pair<RegistryValue, bool>> cases = {
      {Sz("AULA"), true},
      {Sz(""), false},
      {Sz("sala.101"), false},
      {Sz("SALA\\101"), false},
      {Sz("Sala\x01"), false},
      {Sz(std::string(kMaxNameChars + 1, 'x')), false},
      {Sz("AULA", RegistryType::ExpandString), false},
      {Dword(1), false},
      {Binary({'A', 0, 'U', 0}), false},
      {OtherType(8), false},
  };
  for (const auto& [policy, isTheName] : cases) {
    for (const bool own : {true, false}) {
      Rig rig;
      rig.system.computerName = "SALA-101";
      if (own) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["NazwaRoutera"] = Sz("SALA-7");
      rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)["NazwaRoutera"] =
          policy;
      RemoteFixed fixed;
      const RemoteSettings settings = LoadRemoteSettings(rig.registry, &fixed);
      EXPECT_EQ(settings.name, isTheName ? "AULA" : "") << Describe(policy);
      EXPECT_TRUE(fixed.name) << Describe(policy);
      rig.program.remoteControl.Start();
      EXPECT_EQ(rig.program.remoteControl.Presence().name, isTheName ? "AULA" : "SALA-101")
          << Describe(policy);
    }
  }
}

TEST(Policies, AHotkeyIsNoneUnlessThePolicyIsACombination) {
  constexpr std::int32_t kCtrlA = (kHotkeyControl << 8) | 0x41;
  constexpr std::int32_t kAltShiftF2 = ((kHotkeyAlt | kHotkeyShift) << 8) | 0x71;
  for (std::size_t i = 0; i < kHotkeyCount; ++i) {
    CheckPolicy({names::kHotkeyValues[i], {{0, 0}, {kAltShiftF2, kAltShiftF2}},
                 {0x10041, 0x41 | (0x10 << 8), 0xFF, -1}, 0},
                kCtrlA, [&](Rig& rig) {
                  return std::pair{std::int32_t{LoadHotkeys(rig.registry)[i]}, true};
                });
  }
}

// A name policy that is not a valid name gives the default name, not the
// user's.
TEST(Policies, ANameIsTheDefaultUnlessThePolicyIsAValidName) {
  struct Name {
    const char* value;
    std::function<std::string(const NameStore&)> shown;
    std::string defaultName;
  };
  std::vector<Name> names;
  for (int input = 1; input <= kNamedInputs; ++input) {
    names.push_back({names::kValueInputNames[input - 1],
                     [input](const NameStore& store) { return store.InputName(input); },
                     texts::kDefaultInputNames[input - 1]});
  }
  for (const Channel channel : {Channel::A, Channel::B}) {
    const auto index = static_cast<std::size_t>(channel);
    names.push_back({names::kValueChannelNames[index],
                     [channel](const NameStore& store) { return store.ChannelName(channel); },
                     texts::kDefaultChannelNames[index]});
  }
  // The policy, and whether it is the name.
  const std::vector<std::pair<RegistryValue, bool>> cases = {
      {Sz("Sala"), true},
      {Sz(""), false},
      {Sz("Sala\x01"), false},
      {Sz(std::string(kMaxNameChars + 1, 'x')), false},
      {Sz("Sala", RegistryType::ExpandString), false},
      {Dword(1), false},
      {Binary({'S', 0, 'a', 0}), false},
      {OtherType(8), false},
  };
  for (const Name& name : names) {
    for (const auto& [policy, isTheName] : cases) {
      Rig rig;
      rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)[name.value] = Sz("Kamera");
      rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)[name.value] =
          policy;
      rig.program.names.Load();
      EXPECT_EQ(name.shown(rig.program.names), isTheName ? "Sala" : name.defaultName)
          << name.value << " " << Describe(policy);
    }
  }
}

// The allowed clients: a policy that is not a REG_SZ, or too long, lets in
// 127.0.0.1 alone; one with bad entries lets in what its other entries
// allow, and 127.0.0.1 alone when none is left. The user lets anyone in
// (an empty list), which a policy counted as none would keep; the user's
// own list is stored as they set it, never over the policy's.
TEST(Policies, TheClientsAreOnly127001UnlessThePolicyIsAListThatIsRead) {
  const std::vector<std::pair<RegistryValue, std::string>> cases = {
      {Sz("10.1.2.3 192.168.10.0/24"), "10.1.2.3 192.168.10.0/24"},
      {Sz("10.1;10.1.2.3,192.168.10.5/24"), "10.1.2.3"},
      {Sz("10.1 192.168.10.5/24"), "127.0.0.1"},
      {Sz("::1"), "127.0.0.1"},
      {Sz(std::string(kMaxAllowedClientsText, ' ') + "10.1.2.3"), "127.0.0.1"},
      // An empty list is read, as the user's is: anyone.
      {Sz(""), ""},
      {Sz("0.0.0.0/0", RegistryType::ExpandString), "127.0.0.1"},
      {Dword(0), "127.0.0.1"},
      {Dword(1), "127.0.0.1"},
      {ShortDword(), "127.0.0.1"},
      {Binary({'1', 0, '0', 0}), "127.0.0.1"},
      {OtherType(8), "127.0.0.1"},
      {OtherType(0), "127.0.0.1"},
  };
  for (const auto& [policy, allows] : cases) {
    Rig rig;
    FakeRegistry::Values& own = rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey);
    own["Zdalne"] = Dword(1);
    own["ZdalniKlienci"] = Sz("");
    rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)["ZdalniKlienci"] =
        policy;
    RemoteFixed fixed;
    const RemoteSettings settings = LoadRemoteSettings(rig.registry, &fixed);
    EXPECT_EQ(FormatAllowedClients(settings.clients), allows) << Describe(policy);
    EXPECT_TRUE(fixed.clients && !fixed.on && !fixed.port && !fixed.everyAddress)
        << Describe(policy);
    EXPECT_TRUE(settings.on) << Describe(policy);

    // Nothing chosen changes it, and the user's own value is not written.
    rig.program.remoteControl.Start();
    rig.log.clear();
    rig.program.remoteControl.ChangeSettings({true, 9990, false, {}, true, {}});
    EXPECT_EQ(rig.program.remoteControl.Settings().clients, settings.clients) << Describe(policy);
    EXPECT_EQ(rig.Only("reg set ZdalniKlienci"), Log{}) << Describe(policy);
    EXPECT_EQ(own["ZdalniKlienci"].text, "") << Describe(policy);
  }
}

}  // namespace
}  // namespace selvix::testing
