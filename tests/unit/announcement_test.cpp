// The router's name and its announcement on the network: the DNS-SD record,
// when it is made, withdrawn and made anew, where the name comes from, and
// what the dialog shows and stores of both.
#include <gtest/gtest.h>

#include <memory>

#include "app/startup.h"
#include "fakes.h"
#include "remote/router_announcement.h"
#include "remote/router_server.h"
#include "settings/allowed_clients.h"

namespace selvix::testing {
namespace {

constexpr char kGuid[] = "4c1b2a9e-7d7f-4b8a-9a51-0c3c1d3c2f10";
constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";

// The fake announcer's line of a router's record.
std::string Announced(const std::string& name, int port) {
  return "announce " + name + "._blackmagic._tcp.local:" + std::to_string(port) +
         " [class=Videohub, name=" + name + ", protocol version=2.8, unique id=" +
         remote::UniqueIdOf(kGuid) + "]";
}
std::string Withdrawn(const std::string& name) {
  return "withdraw " + name + "._blackmagic._tcp.local";
}

// A program started in its window form with the settings given.
struct AnnouncingRig : Rig {
  explicit AnnouncingRig(FakeRegistry::Values settings, bool available = true) {
    system.machineIdentity = kGuid;
    announcer.available = available;
    registry.At(RegistryRoot::CurrentUser, kSettingsKey) = std::move(settings);
  }
  void Start() { program.StartUp(Mode::Normal); }
  // The lines of the announcer and the listener, in their order.
  Log Seen() const {
    Log lines;
    for (const std::string& line : log) {
      if (line.starts_with("announce") || line.starts_with("withdraw") ||
          line.starts_with("listen") || line.starts_with("stop")) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  RemoteSettings Chosen() const { return program.remoteControl.Settings(); }
  // The dump's friendly name, as a client connecting now reads it.
  std::string FriendlyName() {
    ClientId client = next++;
    EXPECT_TRUE(program.remote.Clients().Accepted(client, kLoopbackAddress));
    const std::string dump = network.Take(client);
    const std::size_t at = dump.find("Friendly name: ");
    if (at == std::string::npos) return "(none)";
    const std::size_t from = at + std::string("Friendly name: ").size();
    return dump.substr(from, dump.find('\n', from) - from);
  }
  ClientId next = 100;
};

const FakeRegistry::Values kNetworkServer = {{"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}};

TEST(RouterRecord, IsTheServiceOfAVideohubUnderTheRoutersName) {
  const ServiceRecord record = remote::RouterRecord("SALA-101", 9990, "0123456789AB");
  EXPECT_EQ(record.instance, "SALA-101._blackmagic._tcp.local");
  EXPECT_EQ(record.port, 9990);
  EXPECT_EQ(record.text, (std::vector<std::pair<std::string, std::string>>{
                             {"class", "Videohub"},
                             {"name", "SALA-101"},
                             {"protocol version", "2.8"},
                             {"unique id", "0123456789AB"}}));
}

// A DNS label holds 63 bytes and a TXT pair 255: a long name is cut
// between two characters, never inside one.
TEST(RouterRecord, ALongNameIsCutBetweenCharactersToWhatTheNetworkHolds) {
  const auto repeated = [](const std::string& character, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += character;
    return text;
  };
  const struct {
    std::string name;
    std::string instance;  // the instance's own part
    std::string txtName;
  } cases[] = {
      {repeated("x", 64), repeated("x", 63), repeated("x", 64)},
      {repeated("x", 63), repeated("x", 63), repeated("x", 63)},
      {repeated("ś", 64), repeated("ś", 31), repeated("ś", 64)},        // 2 bytes each
      {"x" + repeated("ś", 40), "x" + repeated("ś", 31), "x" + repeated("ś", 40)},
      {repeated("€", 64), repeated("€", 21), repeated("€", 64)},        // 3 bytes each
      {repeated("\U0001F3A5", 64), repeated("\U0001F3A5", 15),            // 4 bytes each
       repeated("\U0001F3A5", 62)},
  };
  for (const auto& c : cases) {
    const ServiceRecord record = remote::RouterRecord(c.name, 1, "ID");
    EXPECT_EQ(record.instance, c.instance + "._blackmagic._tcp.local") << c.name;
    EXPECT_EQ(record.text[1].second, c.txtName) << c.name;
    EXPECT_LE(record.text[1].first.size() + 1 + record.text[1].second.size(), 255u) << c.name;
    EXPECT_TRUE(IsValidName(record.text[1].second)) << c.name;
  }
}

TEST(RouterAnnouncement, OnlyAServerListeningOnEveryAddressAnnouncesItself) {
  const struct {
    const char* name;
    FakeRegistry::Values values;
    bool listens;
    bool available;
    bool refuses;
    Log seen;
    std::string state;  // the dialog's state line
  } cases[] = {
      {"every address", kNetworkServer, true, true, false,
       {"listen 0.0.0.0:9990", Announced("SALA-101", 9990)},
       "Nasłuchuje na wszystkich adresach, port 9990. Ogłasza się w sieci jako \"SALA-101\"."},
      {"another port",
       {{"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}, {"ZdalnyPort", Dword(9300)}}, true, true,
       false, {"listen 0.0.0.0:9300", Announced("SALA-101", 9300)},
       "Nasłuchuje na wszystkich adresach, port 9300. Ogłasza się w sieci jako \"SALA-101\"."},
      {"127.0.0.1 only", {{"Zdalne", Dword(1)}}, true, true, false, {"listen 127.0.0.1:9990"},
       "Nasłuchuje na 127.0.0.1, port 9990."},
      {"the server off", {{"Zdalne", Dword(0)}, {"ZdalnySiec", Dword(1)}}, true, true, false, {},
       "Wyłączone."},
      {"the announcement off",
       {{"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}, {"ZdalneOgloszenie", Dword(0)}}, true,
       true, false, {"listen 0.0.0.0:9990"}, "Nasłuchuje na wszystkich adresach, port 9990."},
      {"the port taken", kNetworkServer, false, true, false,
       {"listen 0.0.0.0:9990 -> Port zajęty."}, "Nie nasłuchuje na porcie 9990: Port zajęty."},
      {"a Windows without the responder", kNetworkServer, true, false, false,
       {"listen 0.0.0.0:9990"},
       "Nasłuchuje na wszystkich adresach, port 9990. Ta wersja Windows nie ogłasza go w sieci: "
       "systemy sterowania nie znajdą go po nazwie, tylko po adresie."},
      {"the responder refusing", kNetworkServer, true, true, true,
       {"listen 0.0.0.0:9990", Announced("SALA-101", 9990) + " -> refused"},
       "Nasłuchuje na wszystkich adresach, port 9990. Windows nie ogłosił go w sieci."},
  };
  for (const auto& c : cases) {
    AnnouncingRig rig(c.values, c.available);
    rig.announcer.refuses = c.refuses;
    if (!c.listens) rig.network.result = {false, "Port zajęty."};
    rig.Start();
    EXPECT_EQ(rig.Seen(), c.seen) << c.name;
    EXPECT_EQ(rig.program.remoteControl.StatusText(), c.state) << c.name;
  }
}

TEST(RouterAnnouncement, NeitherAutoModeNorACommandAnnounces) {
  for (const Mode mode : {Mode::Auto, Mode::Uninstall}) {
    AnnouncingRig rig(kNetworkServer);
    rig.program.StartUp(mode);
    EXPECT_EQ(rig.Seen(), Log{});
  }
}

// Every change in the dialog, one after another: what the network and the
// listener see of each.
TEST(RouterAnnouncement, IsWithdrawnAndMadeAnewAsTheSettingsChange) {
  AnnouncingRig rig(kNetworkServer);
  rig.Start();
  rig.FriendlyName();  // a client connected
  const ClientId client = rig.next - 1;
  rig.log.clear();
  RemoteControl& control = rig.program.remoteControl;
  const auto change = [&](auto edit) {
    RemoteSettings settings = rig.Chosen();
    edit(settings);
    rig.log.clear();
    control.ChangeSettings(settings);
    return rig.Seen();
  };
  // A new name: the network and the connected client hear it, the client
  // keeps its connection.
  EXPECT_EQ(change([](RemoteSettings& s) { s.name = "AULA"; }),
            (Log{Withdrawn("SALA-101"), Announced("AULA", 9990)}));
  EXPECT_NE(rig.network.Take(client).find("VIDEOHUB DEVICE:\nDevice present: true\nModel name: "
                                          "Przełącznik Video\nFriendly name: AULA\n"),
            std::string::npos);
  EXPECT_EQ(rig.program.remote.Clients().Count(), 1u);
  // The same settings again change nothing.
  EXPECT_EQ(change([](RemoteSettings&) {}), Log{});
  EXPECT_EQ(rig.network.Take(client), "");
  EXPECT_EQ(change([](RemoteSettings& s) { s.port = 9400; }),
            (Log{Withdrawn("AULA"), "listen 0.0.0.0:9400", Announced("AULA", 9400)}));
  EXPECT_EQ(change([](RemoteSettings& s) { s.everyAddress = false; }),
            (Log{Withdrawn("AULA"), "listen 127.0.0.1:9400"}));
  // Renamed while on 127.0.0.1 only: nothing to announce.
  EXPECT_EQ(change([](RemoteSettings& s) { s.name = "AULA 2"; }), Log{});
  EXPECT_EQ(change([](RemoteSettings& s) { s.everyAddress = true; }),
            (Log{"listen 0.0.0.0:9400", Announced("AULA 2", 9400)}));
  EXPECT_EQ(change([](RemoteSettings& s) { s.announce = false; }), Log{Withdrawn("AULA 2")});
  EXPECT_EQ(change([](RemoteSettings& s) { s.name = "AULA 3"; }), Log{});
  EXPECT_EQ(change([](RemoteSettings& s) { s.announce = true; }), Log{Announced("AULA 3", 9400)});
  EXPECT_EQ(change([](RemoteSettings& s) { s.on = false; }),
            (Log{Withdrawn("AULA 3"), "stop listening"}));
  EXPECT_EQ(change([](RemoteSettings& s) { s.on = true; }),
            (Log{"listen 0.0.0.0:9400", Announced("AULA 3", 9400)}));
  // Back to the default: the computer's name.
  EXPECT_EQ(change([](RemoteSettings& s) { s.name = ""; }),
            (Log{Withdrawn("AULA 3"), Announced("SALA-101", 9400)}));
  // A new list of clients and a new name together: the listener and its
  // clients stay, and they hear the name.
  rig.FriendlyName();
  const ClientId kept = rig.next - 1;
  EXPECT_EQ(change([](RemoteSettings& s) {
              s.clients = ParseAllowedClients("10.0.0.0/8").clients;
              s.name = "AULA 4";
            }),
            (Log{Withdrawn("SALA-101"), Announced("AULA 4", 9400)}));
  EXPECT_NE(rig.network.Take(kept).find("Friendly name: AULA 4\n"), std::string::npos);
  EXPECT_EQ(rig.program.remote.Clients().Count(), 1u);
}

// The system's responder may refuse a registration only once it completes.
TEST(RouterAnnouncement, ARefusalThatComesLaterIsShownAndTheNextChangeIsAnnouncedAfresh) {
  AnnouncingRig rig(kNetworkServer);
  rig.Start();
  rig.log.clear();
  rig.program.AnnouncementRefused();
  EXPECT_EQ(rig.program.remoteControl.StatusText(),
            "Nasłuchuje na wszystkich adresach, port 9990. Windows nie ogłosił go w sieci.");
  RemoteSettings renamed = rig.Chosen();
  renamed.name = "AULA";
  rig.program.remoteControl.ChangeSettings(renamed);
  // Nothing to withdraw first.
  EXPECT_EQ(rig.Seen(), Log{Announced("AULA", 9990)});
  EXPECT_EQ(rig.program.remoteControl.StatusText(),
            "Nasłuchuje na wszystkich adresach, port 9990. Ogłasza się w sieci jako \"AULA\".");

  // One for an announcement withdrawn since changes nothing.
  renamed.on = false;
  rig.program.remoteControl.ChangeSettings(renamed);
  rig.program.AnnouncementRefused();
  EXPECT_EQ(rig.program.remoteControl.StatusText(), "Wyłączone.");
}

TEST(RouterAnnouncement, IsWithdrawnWhenTheProgramOrTheSessionEnds) {
  AnnouncingRig rig(kNetworkServer);
  auto program = std::make_unique<TestProgram>(
      Platform{rig.registry, rig.dialogs, rig.driver, rig.system, rig.panel, rig.application,
               rig.network, rig.clock, rig.timer, rig.announcer});
  program->StartUp(Mode::Normal);
  EXPECT_EQ(rig.Seen(), (Log{"listen 0.0.0.0:9990", Announced("SALA-101", 9990)}));
  rig.log.clear();
  program.reset();
  EXPECT_EQ(rig.Seen(), Log{Withdrawn("SALA-101")});

  rig.Start();
  rig.log.clear();
  rig.program.SessionEnds();
  EXPECT_EQ(rig.Seen(), Log{Withdrawn("SALA-101")});

  // Nothing announced, nothing withdrawn.
  AnnouncingRig loopback({{"Zdalne", Dword(1)}});
  auto quiet = std::make_unique<TestProgram>(Platform{
      loopback.registry, loopback.dialogs, loopback.driver, loopback.system, loopback.panel,
      loopback.application, loopback.network, loopback.clock, loopback.timer, loopback.announcer});
  quiet->StartUp(Mode::Normal);
  quiet.reset();
  EXPECT_EQ(loopback.Only("withdraw"), Log{});
}

// Where the name comes from: a policy's usable name (one that is not usable
// fixes the default), else the user's own, else the machine's default, else
// the computer's name, else the model's.
TEST(RouterName, ComesFromThePolicyTheUserTheMachineThenTheComputer) {
  const struct {
    const char* name;
    std::optional<RegistryValue> policy;
    std::optional<RegistryValue> own;
    std::optional<RegistryValue> machine;
    std::string computer;
    std::string shown;
    bool fixed;
  } cases[] = {
      {"nothing set", {}, {}, {}, "SALA-101", "SALA-101", false},
      {"a computer's name of Polish letters", {}, {}, {}, "ŁÓDŹ-1", "ŁÓDŹ-1", false},
      {"no computer's name", {}, {}, {}, "", "Przełącznik Video", false},
      {"the machine's", {}, {}, Sz("AULA"), "SALA-101", "AULA", false},
      {"the user's", {}, Sz("SALA 7"), Sz("AULA"), "SALA-101", "SALA 7", false},
      {"the policy's", Sz("WYKŁADY"), Sz("SALA 7"), Sz("AULA"), "SALA-101", "WYKŁADY", true},
      {"an empty own name", {}, Sz(""), Sz("AULA"), "SALA-101", "AULA", false},
      {"an unusable own name", {}, Sz("sala.7"), {}, "SALA-101", "SALA-101", false},
      {"an unusable machine's name", {}, {}, Dword(7), "SALA-101", "SALA-101", false},
      // A policy the program cannot read fixes the default, never the user's own.
      {"an unusable policy's name", Sz("sala.7"), Sz("SALA 7"), Sz("AULA"), "SALA-101", "AULA",
       true},
  };
  for (const auto& c : cases) {
    AnnouncingRig rig(kNetworkServer);
    rig.system.computerName = c.computer;
    if (c.own) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["NazwaRoutera"] = *c.own;
    if (c.machine) {
      rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["NazwaRoutera"] = *c.machine;
    }
    if (c.policy) {
      rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64)["NazwaRoutera"] =
          *c.policy;
    }
    rig.Start();
    EXPECT_EQ(rig.FriendlyName(), c.shown) << c.name;
    EXPECT_EQ(rig.Only("announce"), Log{Announced(c.shown, 9990)}) << c.name;
    RemoteFixed fixed;
    LoadRemoteSettings(rig.registry, &fixed);
    EXPECT_EQ(fixed.name, c.fixed) << c.name;
  }
}

// The dialog shows the name that counts; the default typed back is stored
// as none, so that the name follows the computer's; a policy's name stays.
TEST(RouterName, TheDialogShowsTheNameThatCountsAndStoresTheUsersOwn) {
  AnnouncingRig rig({{"Zdalne", Dword(1)}});
  rig.Start();
  rig.log.clear();
  rig.dialogs.remoteChoices = {{true, 9990, false, {}, true, "SALA-7"},
                               {true, 9990, false, {}, true, "SALA-101"}};
  rig.program.RemoteControlClick();
  rig.dialogs.remoteChoices = {{true, 9990, false, {}, false, "SALA-7"}};
  rig.program.RemoteControlClick();
  EXPECT_EQ(rig.Only("remote dialog"),
            (Log{"remote dialog: on 9990 loopback \"SALA-101\", Nasłuchuje na 127.0.0.1, port 9990.",
                 "remote dialog applied on 9990 loopback \"SALA-7\": Nasłuchuje na 127.0.0.1, port "
                 "9990.",
                 "remote dialog applied on 9990 loopback \"SALA-101\": Nasłuchuje na 127.0.0.1, "
                 "port 9990.",
                 "remote dialog: on 9990 loopback \"SALA-101\", Nasłuchuje na 127.0.0.1, port 9990.",
                 "remote dialog applied on 9990 loopback unannounced \"SALA-7\": Nasłuchuje na "
                 "127.0.0.1, port 9990."}));
  EXPECT_EQ(rig.Only("reg set N"), (Log{"reg set NazwaRoutera = \"SALA-7\"",
                                        "reg set NazwaRoutera = \"\"",
                                        "reg set NazwaRoutera = \"SALA-7\""}));
  EXPECT_EQ(rig.Only("reg set ZdalneOgloszenie"),
            (Log{"reg set ZdalneOgloszenie = 1", "reg set ZdalneOgloszenie = 1",
                 "reg set ZdalneOgloszenie = 0"}));

  // Fixed by policy: neither is changed nor stored.
  AnnouncingRig fixed(kNetworkServer);
  fixed.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64) = {
      {"NazwaRoutera", Sz("WYKŁADY")}, {"ZdalneOgloszenie", Dword(1)}};
  fixed.Start();
  fixed.log.clear();
  fixed.program.remoteControl.ChangeSettings({true, 9990, true, {}, false, "SALA-7"});
  EXPECT_EQ(fixed.Only("reg set N"), Log{});
  EXPECT_EQ(fixed.Only("reg set ZdalneO"), Log{});
  EXPECT_EQ(fixed.Seen(), Log{});
  EXPECT_EQ(fixed.FriendlyName(), "WYKŁADY");
}

TEST(RouterName, IsAValidNameWithoutADotOrABackslash) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"", true},
      {"SALA-101", true},
      {"Aula Ś 2", true},
      {std::string(64, 'x'), true},
      {std::string(65, 'x'), false},
      {"sala.101", false},
      {"SALA\\101", false},
      {"SALA\n101", false},
      {"\xC5", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRouterName(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace selvix::testing
