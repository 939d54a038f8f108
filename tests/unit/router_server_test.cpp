// The router-control server's rules: what a client is sent on connect, what
// each request is answered and what every client then hears, how requests
// switch, and what a bad client costs.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "fakes.h"
#include "remote/router_server.h"
#include "settings/allowed_clients.h"

namespace selvix::testing {
namespace {

constexpr char kGuid[] = "4c1b2a9e-7d7f-4b8a-9a51-0c3c1d3c2f10";

const std::string kState1x1 =  // A on input 1, B on input 1, both connected
    "VIDEO OUTPUT ROUTING:\n0 0\n1 0\n\n";

std::string Device(bool present) {
  return std::string("VIDEOHUB DEVICE:\nDevice present: ") + (present ? "true" : "false") +
         "\nModel name: Przełącznik Video\nFriendly name: SALA-101\nUnique ID: " +
         remote::UniqueIdOf(kGuid) +
         "\nVideo inputs: 5\nVideo processing units: 0\nVideo outputs: 2\n"
         "Video monitoring outputs: 0\nSerial ports: 0\n\n";
}

const std::string kLabels =
    "INPUT LABELS:\n0 Wejście 1\n1 Wejście 2\n2 Wejście 3\n3 Wejście 4\n4 Rozłączony\n\n"
    "OUTPUT LABELS:\n0 Kanał A\n1 Kanał B\n\n";

std::string Everything(bool present, const std::string& routing = kState1x1,
                       const std::string& labels = kLabels) {
  return Device(present) + labels + "VIDEO OUTPUT LOCKS:\n0 U\n1 U\n\n" + routing +
         "CONFIGURATION:\nTake Mode: false\n\nEND PRELUDE:\n\n";
}

const std::string kPreamble = "PROTOCOL PREAMBLE:\nVersion: 2.8\n\n";

// A program started in its window form with the server on and the switch
// ready, both channels on input 1.
struct ServerRig : Rig {
  explicit ServerRig(FakeRegistry::Values settings = {{"Zdalne", Dword(1)}}) {
    system.machineIdentity = kGuid;
    registry.At(RegistryRoot::CurrentUser, kSettingsKey) = settings;
    program.StartUp(Mode::Normal);
    log.clear();
  }
  remote::RouterServer& server() { return program.remote; }
  // Connects a client and takes what it was sent on connect.
  std::string Connect(ClientId client) {
    EXPECT_TRUE(server().Clients().Accepted(client, kLoopbackAddress));
    return network.Take(client);
  }
  void Request(ClientId client, const std::string& text) { server().Clients().Received(client, text); }
  Log Writes() const { return Only("FT_Write"); }
};

TEST(RouterServer, SendsTheWholeStateOnConnect) {
  ServerRig rig;
  EXPECT_EQ(rig.Connect(1), kPreamble + Everything(true));
  EXPECT_EQ(rig.log, Log{});
}

TEST(RouterServer, ShowsTheStoredNamesAndTheDisconnectedInput) {
  ServerRig rig({{"Zdalne", Dword(1)},
                 {"StanA", Dword(13)},
                 {"StanB", Dword(2)},
                 {"NazwaWejscia3", Sz("Kamera")},
                 {"NazwaKanaluB", Sz("Projektor")}});
  EXPECT_EQ(rig.Connect(1),
            kPreamble + Everything(true, "VIDEO OUTPUT ROUTING:\n0 4\n1 1\n\n",
                                   "INPUT LABELS:\n0 Wejście 1\n1 Wejście 2\n2 Kamera\n"
                                   "3 Wejście 4\n4 Rozłączony\n\nOUTPUT LABELS:\n0 Kanał A\n"
                                   "1 Projektor\n\n"));
}

TEST(RouterServer, AnswersEachRequestAndTellsEveryClientWhatChanged) {
  const struct {
    const char* request;
    std::string answer;  // to the requester, ahead of the update
    std::string update;  // to every client, the requester too
    Log writes;
  } cases[] = {
      {"PING:\n\n", "ACK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0 2\n\n", "ACK\n\n", "VIDEO OUTPUT ROUTING:\n0 2\n\n",
       {WriteOf(3, 1)}},
      {"VIDEO OUTPUT ROUTING:\n1 3\n\n", "ACK\n\n", "VIDEO OUTPUT ROUTING:\n1 3\n\n",
       {WriteOf(1, 4)}},
      {"VIDEO OUTPUT ROUTING:\n0 4\n\n", "ACK\n\n", "VIDEO OUTPUT ROUTING:\n0 4\n\n",
       {WriteOf(11, 1)}},
      // Both outputs named: one change.
      {"VIDEO OUTPUT ROUTING:\n0 1\n1 4\n\n", "ACK\n\n", "VIDEO OUTPUT ROUTING:\n0 1\n1 4\n\n",
       {WriteOf(2, 11)}},
      // The same input again switches as a click does, and is confirmed.
      {"VIDEO OUTPUT ROUTING:\n0 0\n\n", "ACK\n\n", "VIDEO OUTPUT ROUTING:\n0 0\n\n",
       {WriteOf(1, 1)}},
      {"INPUT LABELS:\n0 Kamera 1\n4 Czarny\n\n", "ACK\n\n", "INPUT LABELS:\n0 Kamera 1\n4 Czarny\n\n",
       {}},
      {"INPUT LABELS:\n2 \n\n", "ACK\n\n", "INPUT LABELS:\n2 Wejście 3\n\n", {}},
      {"OUTPUT LABELS:\n1 Projektor\n\n", "ACK\n\n", "OUTPUT LABELS:\n1 Projektor\n\n", {}},
      {"VIDEO OUTPUT ROUTING:\n\n", "ACK\n\n" + kState1x1, "", {}},
      {"OUTPUT LABELS:\n\n", "ACK\n\nOUTPUT LABELS:\n0 Kanał A\n1 Kanał B\n\n", "", {}},
      {"VIDEO OUTPUT LOCKS:\n\n", "ACK\n\nVIDEO OUTPUT LOCKS:\n0 U\n1 U\n\n", "", {}},
      {"VIDEOHUB DEVICE:\n\n", "ACK\n\n" + Device(true), "", {}},
      {"PROTOCOL PREAMBLE:\n\n", "ACK\n\n" + kPreamble, "", {}},
      {"CONFIGURATION:\n\n", "ACK\n\nCONFIGURATION:\nTake Mode: false\n\n", "", {}},
      // What cannot be carried out whole changes nothing.
      {"VIDEO OUTPUT ROUTING:\n0 5\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n2 0\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0 1\n1 9\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0 x\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0  1\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0 1 \n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n-1 1\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n01\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT ROUTING:\n0000 1\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT LOCKS:\n0 L\n\n", "NAK\n\n", "", {}},
      {"VIDEO OUTPUT LOCKS:\n0 U\n\n", "NAK\n\n", "", {}},
      {"INPUT LABELS:\n5 Za daleko\n\n", "NAK\n\n", "", {}},
      {"INPUT LABELS:\n0 Kamera\n1\n\n", "NAK\n\n", "", {}},
      {"OUTPUT LABELS:\n2 Za daleko\n\n", "NAK\n\n", "", {}},
      {"INPUT LABELS:\n0 Kamera\n1 x\x01y\n\n", "NAK\n\n", "", {}},
      {"VIDEOHUB DEVICE:\nDevice present: false\n\n", "NAK\n\n", "", {}},
      {"CONFIGURATION:\nTake Mode: true\n\n", "NAK\n\n", "", {}},
      {"END PRELUDE:\n\n", "NAK\n\n", "", {}},
      {"HELLO\n\n", "NAK\n\n", "", {}},
      {"PING:\nx\n\n", "NAK\n\n", "", {}},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    rig.Connect(1);
    rig.Connect(2);
    rig.Request(1, c.request);
    EXPECT_EQ(rig.network.Take(1), c.answer + c.update) << c.request;
    EXPECT_EQ(rig.network.Take(2), c.update) << c.request;
    EXPECT_EQ(rig.Writes(), c.writes) << c.request;
    EXPECT_EQ(rig.server().Clients().Count(), 2u) << c.request;
  }
}

TEST(RouterServer, ALabelTooLongIsRefusedAndTheLongestIsTaken) {
  ServerRig rig;
  rig.Connect(1);
  rig.Request(1, "INPUT LABELS:\n0 " + std::string(65, 'x') + "\n\n");
  EXPECT_EQ(rig.network.Take(1), "NAK\n\n");
  std::string longest;
  for (int i = 0; i < 64; ++i) longest += "ś";
  rig.Request(1, "INPUT LABELS:\n0 " + longest + "\n\n");
  EXPECT_EQ(rig.network.Take(1), "ACK\n\nINPUT LABELS:\n0 " + longest + "\n\n");
}

TEST(RouterServer, LabelsAreStoredAndOutliveTheRun) {
  ServerRig rig;
  rig.Connect(1);
  rig.Request(1, "INPUT LABELS:\n1 Kamera\n\nOUTPUT LABELS:\n0 Ekran\n\n");
  EXPECT_EQ(rig.log, (Log{"reg set NazwaWejscia2 = \"Kamera\"", "reg set NazwaKanaluA = \"Ekran\""}));

  TestProgram next{Platform{rig.registry, rig.dialogs, rig.driver, rig.system, rig.panel,
                        rig.application, rig.network, rig.clock, rig.timer,
                        rig.announcer}};
  next.StartUp(Mode::Normal);
  rig.network.Take(7);
  ASSERT_TRUE(next.remote.Clients().Accepted(7, kLoopbackAddress));
  const std::string dump = rig.network.Take(7);
  EXPECT_NE(dump.find("INPUT LABELS:\n0 Wejście 1\n1 Kamera\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("OUTPUT LABELS:\n0 Ekran\n1 Kanał B\n"), std::string::npos) << dump;
}

TEST(RouterServer, RoutesAsAClickWithBlankingAndTogetherMode) {
  const struct {
    const char* name;
    bool blanking;
    bool together;
    std::int32_t a;
    std::int32_t b;
    const char* request;
    Log log;
    std::string update;
    const char* lookA;
    const char* lookB;
  } cases[] = {
      {"blanking", true, false, 3, 4, "0 1",
       {WriteOf(12, 4), "pause 500", WriteOf(2, 4)}, "0 1\n", "Kanał A, 2 lit", "Kanał B, 4 lit"},
      {"together mode: the other output follows", false, true, 3, 4, "0 1",
       {WriteOf(2, 2)}, "0 1\n1 1\n", "Kanał A, 2 lit", "Kanał B, 2 lit"},
      {"together mode keeps the other channel disconnected", false, true, 3, 14, "0 1",
       {WriteOf(2, 12)}, "0 1\n", "Kanał A, 2 lit", "Kanał B - Rozłączony ! (red), none lit"},
      {"together mode and blanking", true, true, 3, 4, "1 0",
       {WriteOf(11, 11), "pause 500", WriteOf(1, 1)}, "0 0\n1 0\n", "Kanał A, 1 lit",
       "Kanał B, 1 lit"},
      {"a disconnected output routed to an input is connected", false, false, 13, 4, "0 1",
       {WriteOf(2, 4)}, "0 1\n", "Kanał A, 2 lit", "Kanał B, 4 lit"},
      {"disconnecting keeps the selected input", false, false, 3, 4, "1 4",
       {WriteOf(3, 14)}, "1 4\n", "Kanał A, 3 lit", "Kanał B - Rozłączony ! (red), none lit"},
      {"disconnecting a disconnected output changes nothing", false, false, 3, 14, "1 4",
       {}, "1 4\n", "Kanał A, 3 lit", "Kanał B - Rozłączony ! (red), none lit"},
  };
  for (const auto& c : cases) {
    ServerRig rig({{"Zdalne", Dword(1)},
                   {"Wygaszenie", Dword(c.blanking)},
                   {"Razem", Dword(c.together)},
                   {"StanA", Dword(c.a)},
                   {"StanB", Dword(c.b)}});
    rig.Connect(1);
    rig.Connect(2);
    rig.Request(1, std::string("VIDEO OUTPUT ROUTING:\n") + c.request + "\n\n");
    rig.ElapseAll();
    Log switched;  // the writes and the pauses, in their order
    for (const std::string& line : rig.log) {
      if (line.starts_with("FT_Write") || line.starts_with("pause")) switched.push_back(line);
    }
    EXPECT_EQ(switched, c.log) << c.name;
    EXPECT_EQ(rig.network.Take(2), "VIDEO OUTPUT ROUTING:\n" + c.update + "\n") << c.name;
    EXPECT_EQ(rig.network.Take(1), "ACK\n\nVIDEO OUTPUT ROUTING:\n" + c.update + "\n") << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::A), c.lookA) << c.name;
    EXPECT_EQ(Look(rig.panel, Channel::B), c.lookB) << c.name;
  }
}

TEST(RouterServer, ARequestNamingBothOutputsIsOneChange) {
  ServerRig rig({{"Zdalne", Dword(1)}, {"Razem", Dword(1)}, {"Wygaszenie", Dword(1)}});
  rig.Connect(1);
  rig.Request(1, "VIDEO OUTPUT ROUTING:\n0 2\n1 1\n\n");
  rig.ElapseAll();
  // Each output as named, together mode not applied; one blanking for both.
  EXPECT_EQ(rig.Only("FT_Write"), (Log{WriteOf(13, 12), WriteOf(3, 2)}));
  EXPECT_EQ(rig.Only("pause"), Log{"pause 500"});
  EXPECT_EQ(rig.network.Take(1), "ACK\n\nVIDEO OUTPUT ROUTING:\n0 2\n1 1\n\n");
}

TEST(RouterServer, SplitAndPipelinedRequestsAreAnsweredInOrder) {
  const std::string requests =
      "VIDEO OUTPUT ROUTING:\r\n0 1\r\n\r\nPING:\n\nINPUT LABELS:\n3 Ś\n\nBAD\n\n";
  const std::string answers =
      "ACK\n\nVIDEO OUTPUT ROUTING:\n0 1\n\nACK\n\nACK\n\nINPUT LABELS:\n3 Ś\n\nNAK\n\n";
  for (std::size_t step : {requests.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    ServerRig rig;
    rig.Connect(1);
    for (std::size_t at = 0; at < requests.size(); at += step) {
      rig.Request(1, requests.substr(at, step));
    }
    EXPECT_EQ(rig.network.Take(1), answers) << step;
    EXPECT_EQ(rig.Writes(), Log{WriteOf(2, 1)}) << step;
  }
}

TEST(RouterServer, EachAnswerAndEachUpdateIsAWriteOfItsOwnAnswerFirst) {
  const struct {
    const char* request;
    bool pulled;  // the switch pulled out before the request
    std::vector<std::string> requester;
    std::vector<std::string> other;
  } cases[] = {
      {"VIDEO OUTPUT ROUTING:\n0 2\n\n", false,
       {"ACK\n\n", "VIDEO OUTPUT ROUTING:\n0 2\n\n"}, {"VIDEO OUTPUT ROUTING:\n0 2\n\n"}},
      {"VIDEO OUTPUT ROUTING:\n0 2\n\n", true,
       {"ACK\n\n", Device(false), "VIDEO OUTPUT ROUTING:\n0 2\n\n"},
       {Device(false), "VIDEO OUTPUT ROUTING:\n0 2\n\n"}},
      {"INPUT LABELS:\n0 Kamera\n\n", false,
       {"ACK\n\n", "INPUT LABELS:\n0 Kamera\n\n"}, {"INPUT LABELS:\n0 Kamera\n\n"}},
      {"VIDEO OUTPUT ROUTING:\n\n", false, {"ACK\n\n", kState1x1}, {}},
      {"PING:\n\n", false, {"ACK\n\n"}, {}},
      {"VIDEO OUTPUT ROUTING:\n0 9\n\n", false, {"NAK\n\n"}, {}},
  };
  for (const auto& c : cases) {
    // The requester reads at once, or only once all is queued for it.
    for (const bool reads : {true, false}) {
      ServerRig rig;
      rig.Connect(1);
      rig.Connect(2);
      if (c.pulled) rig.driver.Pull();
      if (!reads) rig.network.room[1] = 0;
      rig.Request(1, c.request);
      rig.network.room.erase(1);
      rig.server().Clients().Writable(1);
      EXPECT_EQ(rig.network.writes[1], c.requester) << c.request << reads;
      EXPECT_EQ(rig.network.writes[2], c.other) << c.request << reads;
    }
  }
}

TEST(RouterServer, ABurstOfRequestsInOneReadIsAnsweredInOrderAndEndsOnTheLast) {
  for (const bool blanking : {false, true}) {
    ServerRig rig({{"Zdalne", Dword(1)}, {"Wygaszenie", Dword(blanking)}});
    rig.Connect(1);
    rig.Connect(2);
    std::string burst;
    std::vector<std::string> answers;
    std::vector<std::string> updates;
    Log writes;
    for (int n = 0; n < 100; ++n) {
      const std::string block = "VIDEO OUTPUT ROUTING:\n0 " + std::to_string(n % 4) + "\n\n";
      burst += block;
      answers.insert(answers.end(), {"ACK\n\n", block});
      updates.push_back(block);
      writes.push_back(WriteOf(n % 4 + 1, 1));
    }
    rig.Request(1, burst);
    rig.ElapseAll();
    EXPECT_EQ(rig.network.writes[1], answers) << blanking;
    EXPECT_EQ(rig.network.writes[2], updates) << blanking;
    // Without blanking each request reaches the switch; with it, changes
    // that wait are replaced by newer ones, and the switch ends on the last.
    if (!blanking) {
      EXPECT_EQ(rig.Writes(), writes);
    }
    ASSERT_FALSE(rig.Writes().empty());
    EXPECT_EQ(rig.Writes().back(), WriteOf(4, 1)) << blanking;
    EXPECT_EQ(Look(rig.panel, Channel::A), "Kanał A, 4 lit") << blanking;
  }
}

TEST(RouterServer, AClientWhoseWriteBreaksIsClosedOnceItsReadIsHandled) {
  ServerRig rig;
  rig.Connect(1);
  rig.Connect(2);
  rig.network.broken.insert(1);
  rig.Request(1, "VIDEO OUTPUT ROUTING:\n0 2\n\nVIDEO OUTPUT ROUTING:\n0 3\n\n");
  // The request under way is carried out and heard by the others; the
  // next is not read; the connection is closed once, after all of it.
  const auto switchedAndClosed = [&rig] {
    Log lines;
    for (const std::string& line : rig.log) {
      if (line.starts_with("FT_Write") || line.starts_with("close")) lines.push_back(line);
    }
    return lines;
  };
  EXPECT_EQ(switchedAndClosed(), (Log{WriteOf(3, 1), "close #1"}));
  EXPECT_EQ(rig.network.Take(2), "VIDEO OUTPUT ROUTING:\n0 2\n\n");
  // What comes for it later reaches no one.
  rig.network.broken.clear();
  rig.Request(1, "PING:\n\n");
  rig.server().Clients().Writable(1);
  rig.server().Clients().Closed(1);
  EXPECT_EQ(rig.network.Take(1), "");
  EXPECT_EQ(switchedAndClosed(), (Log{WriteOf(3, 1), "close #1"}));
  EXPECT_EQ(rig.server().Clients().Count(), 1u);
}

TEST(RouterServer, ChangesFromTheWindowReachEveryClient) {
  ServerRig rig;
  rig.Connect(1);
  rig.Connect(2);
  rig.program.InputClick(Channel::B, 3);
  rig.program.razemClick();
  rig.program.InputClick(Channel::A, 2);
  rig.program.RozBClick();
  for (ClientId client : {1u, 2u}) {
    EXPECT_EQ(rig.network.Take(client),
              "VIDEO OUTPUT ROUTING:\n1 2\n\n"
              "VIDEO OUTPUT ROUTING:\n0 1\n1 1\n\n"
              "VIDEO OUTPUT ROUTING:\n1 4\n\n")
        << client;
  }
}

TEST(RouterServer, ThePresenceOfTheSwitchReachesEveryClient) {
  ServerRig rig;
  rig.Connect(1);
  rig.Connect(2);
  rig.driver.Pull();
  rig.program.DeviceChanged();
  for (ClientId client : {1u, 2u}) EXPECT_EQ(rig.network.Take(client), Device(false));

  // Away, a request switches the window and the clients, not the switch.
  rig.log.clear();
  rig.Request(1, "VIDEO OUTPUT ROUTING:\n1 3\n\n");
  EXPECT_EQ(rig.Writes(), Log{});
  EXPECT_EQ(rig.network.Take(1), "ACK\n\nVIDEO OUTPUT ROUTING:\n1 3\n\n");
  EXPECT_EQ(rig.network.Take(2), "VIDEO OUTPUT ROUTING:\n1 3\n\n");
  EXPECT_EQ(Look(rig.panel, Channel::B), "Kanał B, 4 lit");

  // Back: the switch gets the latest state, the clients all but the preamble.
  rig.driver.Plug();
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.Writes(), Log{WriteOf(1, 4)});
  const std::string back = Everything(true, "VIDEO OUTPUT ROUTING:\n0 0\n1 3\n\n");
  for (ClientId client : {1u, 2u}) EXPECT_EQ(rig.network.Take(client), back);

  // A device change that changes nothing tells nobody anything.
  rig.program.DeviceChanged();
  EXPECT_EQ(rig.network.Take(1), "");
}

TEST(RouterServer, AWriteThatDropsTheLinkTellsOfTheSwitchGoneBeforeTheRoute) {
  ServerRig rig;
  rig.Connect(1);
  rig.driver.Pull();
  rig.Request(1, "VIDEO OUTPUT ROUTING:\n0 1\n\n");
  EXPECT_EQ(rig.network.Take(1), "ACK\n\n" + Device(false) + "VIDEO OUTPUT ROUTING:\n0 1\n\n");
  // A client's change shows no box: the link went as a pulled cable goes.
  EXPECT_EQ(rig.Only("box"), Log{});
}

TEST(RouterServer, RefusesClientsPastTheLimit) {
  ServerRig rig;
  for (ClientId client = 1; client <= remote::kMaxClients; ++client) rig.Connect(client);
  EXPECT_FALSE(rig.server().Clients().Accepted(100, kLoopbackAddress));
  EXPECT_EQ(rig.network.Take(100), "");
  rig.server().Clients().Closed(3);
  EXPECT_TRUE(rig.server().Clients().Accepted(100, kLoopbackAddress));
}

Ipv4Address Peer(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return {(a << 24) | (b << 16) | (c << 8) | d};
}

// Other computers may connect, those of 10.1.2.0/24 only.
const FakeRegistry::Values kOnlyTheStudio = {
    {"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}, {"ZdalniKlienci", Sz("10.1.2.0/24")}};

// A client from elsewhere is closed as it comes: it is sent nothing (not
// even the state), what it sends is never read, and the others hear
// nothing of it.
TEST(RouterServer, AClientFromElsewhereIsRefusedBeforeAnyByte) {
  const struct {
    const char* name;
    std::optional<Ipv4Address> peer;
    bool admitted;
  } cases[] = {
      {"listed", Peer(10, 1, 2, 9), true},
      {"this computer", kLoopbackAddress, true},
      {"another network", Peer(10, 1, 3, 9), false},
      {"the rest of 127.0.0.0/8", Peer(127, 0, 0, 2), false},
      {"no IPv4 address", std::nullopt, false},
  };
  for (const auto& c : cases) {
    ServerRig rig(kOnlyTheStudio);
    rig.Connect(1);
    EXPECT_EQ(rig.server().Clients().Accepted(2, c.peer), c.admitted) << c.name;
    EXPECT_EQ(rig.network.Take(2), c.admitted ? kPreamble + Everything(true) : "") << c.name;
    rig.Request(2, "VIDEO OUTPUT ROUTING:\n0 2\n\n");
    EXPECT_EQ(rig.network.Take(2).empty(), !c.admitted) << c.name;
    EXPECT_EQ(rig.Writes().size(), c.admitted ? 1u : 0u) << c.name;
    EXPECT_EQ(rig.network.Take(1), c.admitted ? "VIDEO OUTPUT ROUTING:\n0 2\n\n" : "") << c.name;
    EXPECT_EQ(rig.server().Clients().Count(), c.admitted ? 2u : 1u) << c.name;
    EXPECT_EQ(rig.Only("close"), Log{}) << c.name;
  }
}

// The sixteen places are taken by clients silent past the limit: one from
// elsewhere is refused without costing any of them its place; one from the
// list then takes the place of the quietest.
TEST(RouterServer, AClientFromElsewhereTakesNoPlaceAndEvictsNoOne) {
  ServerRig rig(kOnlyTheStudio);
  for (ClientId client = 1; client <= remote::kMaxClients; ++client) {
    EXPECT_TRUE(rig.server().Clients().Accepted(client, Peer(10, 1, 2, client)));
  }
  rig.clock.now += remote::kIdleLimitMs * 2;
  for (ClientId stranger = 100; stranger < 110; ++stranger) {
    EXPECT_FALSE(rig.server().Clients().Accepted(stranger, Peer(192, 168, 0, 1)));
  }
  EXPECT_EQ(rig.Only("close"), Log{});
  EXPECT_EQ(rig.server().Clients().Count(), remote::kMaxClients);
  EXPECT_TRUE(rig.server().Clients().Accepted(200, Peer(10, 1, 2, 200)));
  EXPECT_EQ(rig.Only("close"), Log{"close #1"});
}

// A new list takes effect at once, on the same listener: the clients it
// leaves out are closed, the others stay and the newcomers it leaves out
// are refused. A list that lets them in again closes no one.
TEST(RouterServer, ANewListClosesTheClientsItLeavesOutAndNoOneElse) {
  ServerRig rig({{"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}});
  rig.server().Clients().Accepted(1, Peer(10, 1, 2, 9));
  rig.server().Clients().Accepted(2, Peer(10, 9, 9, 9));
  rig.server().Clients().Accepted(3, kLoopbackAddress);
  rig.server().Clients().Accepted(4, Peer(192, 168, 10, 20));
  rig.network.Take(1);
  rig.log.clear();

  RemoteSettings settings = rig.program.remoteControl.Settings();
  settings.clients = ParseAllowedClients("10.1.2.0/24 192.168.10.0/24").clients;
  EXPECT_TRUE(rig.program.remoteControl.ChangeSettings(settings));
  EXPECT_EQ(rig.log, (Log{"reg set Zdalne = 1", "reg set ZdalnyPort = 9990",
                          "reg set ZdalnySiec = 1",
                          "reg set ZdalniKlienci = \"10.1.2.0/24 192.168.10.0/24\"",
                          "reg set ZdalneOgloszenie = 1", "reg set NazwaRoutera = \"\"",
                          "close #2"}));
  EXPECT_EQ(rig.server().Clients().Count(), 3u);
  EXPECT_FALSE(rig.server().Clients().Accepted(5, Peer(10, 9, 9, 9)));

  rig.log.clear();
  settings.clients = ParseAllowedClients("10.1.2.9").clients;
  rig.program.remoteControl.ChangeSettings(settings);
  EXPECT_EQ(rig.Only("close"), Log{"close #4"});
  rig.log.clear();
  settings.clients = {};
  rig.program.remoteControl.ChangeSettings(settings);
  EXPECT_EQ(rig.Only("close"), Log{});
  EXPECT_EQ(rig.Only("listen"), Log{});
  EXPECT_EQ(rig.server().Clients().Count(), 2u);
  EXPECT_TRUE(rig.server().Clients().Accepted(5, Peer(10, 9, 9, 9)));
  // The clients left go on as they were.
  rig.Request(1, "PING:\n\n");
  EXPECT_EQ(rig.network.Take(1), "ACK\n\n");
}

// A policy that cannot be read lets in this computer alone, whatever the
// user's list says.
TEST(RouterServer, AClientsPolicyThatCannotBeReadLetsInThisComputerAlone) {
  constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";
  Rig rig;
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {
      {"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}, {"ZdalniKlienci", Sz("")}};
  rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64) = {
      {"ZdalniKlienci", Dword(1)}};
  rig.program.StartUp(Mode::Normal);
  EXPECT_EQ(rig.Only("listen"), Log{"listen 0.0.0.0:9990"});
  EXPECT_FALSE(rig.program.remote.Clients().Accepted(1, Peer(10, 1, 2, 3)));
  EXPECT_FALSE(rig.program.remote.Clients().Accepted(2, Peer(0, 0, 0, 0)));
  EXPECT_TRUE(rig.program.remote.Clients().Accepted(3, kLoopbackAddress));
}

TEST(RouterServer, ANewcomerTakesThePlaceOfTheClientSilentForLongestPastTheLimit) {
  // Clients 1 to 16 connect a second apart; at 20 s client 1 may send
  // something; then a newcomer comes.
  const struct {
    const char* said;      // by client 1 at 20 s
    std::uint64_t comes;  // the newcomer, in ms
    Log closed;
  } cases[] = {
      {"", 1'000 + remote::kIdleLimitMs - 1, {}},
      {"", 1'000 + remote::kIdleLimitMs, {"close #1"}},
      {"", 100'000, {"close #1"}},
      {"PING:\n\n", 2'000 + remote::kIdleLimitMs - 1, {}},
      {"PING:\n\n", 2'000 + remote::kIdleLimitMs, {"close #2"}},
      // Half a block is something sent, too.
      {"VIDEO OUTPUT ROUTING:\n", 2'000 + remote::kIdleLimitMs, {"close #2"}},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    const std::uint64_t start = rig.clock.now;
    for (ClientId client = 1; client <= remote::kMaxClients; ++client) {
      rig.clock.now = start + client * 1'000;
      rig.Connect(client);
    }
    rig.clock.now = start + 20'000;
    if (*c.said) rig.Request(1, c.said);
    rig.clock.now = start + c.comes;
    const bool admitted = rig.server().Clients().Accepted(100, kLoopbackAddress);
    EXPECT_EQ(admitted, !c.closed.empty()) << c.said << c.comes;
    EXPECT_EQ(rig.Only("close"), c.closed) << c.said << c.comes;
    EXPECT_EQ(rig.network.Take(100), admitted ? kPreamble + Everything(true) : "")
        << c.said << c.comes;
    EXPECT_EQ(rig.server().Clients().Count(), remote::kMaxClients) << c.said << c.comes;
  }
}

TEST(RouterServer, ABadClientLosesOnlyItsOwnConnection) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a line past the limit", "VIDEO OUTPUT ROUTING:\n0 " + std::string(600, '1') + "\n\n"},
      {"garbage without line ends", std::string(4096, '\xFF')},
      {"a block of too many lines", "INPUT LABELS:\n" + [] {
         std::string lines;
         for (int i = 0; i < 40; ++i) lines += "0 x\n";
         return lines;
       }()},
  };
  for (const auto& c : cases) {
    ServerRig rig;
    rig.Connect(1);
    rig.Connect(2);
    rig.Request(1, "VIDEO OUTPUT ROUTING:\n0 3\n");  // half a block, then silence
    rig.Request(2, c.bytes);
    EXPECT_EQ(rig.log, Log{"close #2"}) << c.name;
    EXPECT_EQ(rig.server().Clients().Count(), 1u) << c.name;
    rig.Request(2, "PING:\n\n");
    EXPECT_EQ(rig.network.Take(2), "") << c.name;
    // The other client goes on where it was.
    rig.Request(1, "\n");
    EXPECT_EQ(rig.network.Take(1), "ACK\n\nVIDEO OUTPUT ROUTING:\n0 3\n\n") << c.name;
  }
}

TEST(RouterServer, AClientThatNeverReadsIsDroppedPastItsBound) {
  ServerRig rig;
  rig.Connect(1);
  rig.Connect(2);
  rig.network.room[2] = 0;
  std::size_t clicks = 0;
  while (rig.network.closed.empty() && clicks < 100000) {
    rig.program.InputClick(Channel::A, 1 + static_cast<std::int32_t>(clicks++ % 4));
  }
  EXPECT_EQ(rig.network.closed, std::set<ClientId>{2});
  // Each click sends about 27 bytes: the bound holds some thousands of them.
  EXPECT_GT(clicks, remote::kMaxQueuedBytes / 40);
  EXPECT_EQ(rig.server().Clients().Count(), 1u);
  EXPECT_EQ(rig.Writes().size(), clicks);
  // The first click selects the input already selected: no line changed.
  EXPECT_EQ(rig.network.Take(1).size(),
            (clicks - 1) * std::string("VIDEO OUTPUT ROUTING:\n0 1\n\n").size());
}

TEST(RouterServer, ASlowReaderGetsEverythingInOrderOnceItReads) {
  ServerRig rig;
  rig.network.room[1] = 10;
  EXPECT_TRUE(rig.server().Clients().Accepted(1, kLoopbackAddress));
  rig.Request(1, "PING:\n\n");
  EXPECT_EQ(rig.network.sent[1].size(), 10u);
  rig.network.room.erase(1);
  rig.server().Clients().Writable(1);
  EXPECT_EQ(rig.network.Take(1), kPreamble + Everything(true) + "ACK\n\n");
}

TEST(RouterServer, AConnectionThatBreaksIsForgotten) {
  ServerRig rig;
  rig.Connect(1);
  rig.Connect(2);
  rig.network.broken.insert(1);
  rig.program.InputClick(Channel::A, 2);
  EXPECT_EQ(rig.Only("close"), Log{"close #1"});
  EXPECT_EQ(rig.network.Take(2), "VIDEO OUTPUT ROUTING:\n0 1\n\n");
  rig.server().Clients().Closed(2);
  rig.Request(2, "PING:\n\n");
  EXPECT_EQ(rig.network.Take(2), "");
  EXPECT_EQ(rig.server().Clients().Count(), 0u);
}

TEST(RouterServer, ListensOnlyInTheWindowFormAndOnlyWhenOn) {
  const struct {
    const char* name;
    Mode mode;
    FakeRegistry::Values values;
    Log listens;
  } cases[] = {
      {"window form, on", Mode::Normal, {{"Zdalne", Dword(1)}}, {"listen 127.0.0.1:9990"}},
      {"window form, every address, another port", Mode::Normal,
       {{"Zdalne", Dword(1)}, {"ZdalnySiec", Dword(1)}, {"ZdalnyPort", Dword(9991)}},
       {"listen 0.0.0.0:9991"}},
      {"window form, off", Mode::Normal, {{"Zdalne", Dword(0)}}, {}},
      {"window form, nothing stored", Mode::Normal, {}, {}},
      {"auto mode", Mode::Auto, {{"Zdalne", Dword(1)}}, {}},
      {"uninstall mode", Mode::Uninstall, {{"Zdalne", Dword(1)}}, {}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = c.values;
    rig.program.StartUp(c.mode);
    EXPECT_EQ(rig.Only("listen"), c.listens) << c.name;
    EXPECT_EQ(rig.Only("stop"), Log{}) << c.name;
  }
}

// An organisation's policy wins over the user's values, and nothing chosen
// in the dialog changes it; the other values stay the user's.
TEST(RouterServer, APolicyForbidsTheServerOrOtherComputers) {
  constexpr char kPolicies[] = "Software\\Policies\\TAVERON\\selvix";
  const struct {
    const char* name;
    FakeRegistry::Values policy;
    Log listens;       // at the start, the user having turned it on for every address
    Log afterChoice;   // after choosing on, every address, port 9200
  } cases[] = {
      {"server forbidden", {{"Zdalne", Dword(0)}}, {}, {"reg set ZdalnyPort = 9200",
                                                        "reg set ZdalnySiec = 1",
                                                        "reg set ZdalniKlienci = \"\"",
                                                        "reg set ZdalneOgloszenie = 1",
                                                        "reg set NazwaRoutera = \"\""}},
      {"this computer only", {{"ZdalnySiec", Dword(0)}}, {"listen 127.0.0.1:9990"},
       {"reg set Zdalne = 1", "reg set ZdalnyPort = 9200", "reg set ZdalniKlienci = \"\"",
        "reg set ZdalneOgloszenie = 1", "reg set NazwaRoutera = \"\"", "listen 127.0.0.1:9200"}},
      {"only these clients", {{"ZdalniKlienci", Sz("10.0.0.0/8")}}, {"listen 0.0.0.0:9990"},
       {"reg set Zdalne = 1", "reg set ZdalnyPort = 9200", "reg set ZdalnySiec = 1",
        "reg set ZdalneOgloszenie = 1", "reg set NazwaRoutera = \"\"", "listen 0.0.0.0:9200"}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {{"Zdalne", Dword(1)},
                                                                {"ZdalnySiec", Dword(1)}};
    rig.registry.At(RegistryRoot::LocalMachine, kPolicies, RegistryView::Wide64) = c.policy;
    rig.program.StartUp(Mode::Normal);
    EXPECT_EQ(rig.Only("listen"), c.listens) << c.name;

    rig.log.clear();
    rig.program.remoteControl.ChangeSettings({true, 9200, true, {}, true, {}});
    Log seen;
    for (const std::string& line : rig.log) {
      if (line.starts_with("reg set") || line.starts_with("listen") || line.starts_with("stop")) {
        seen.push_back(line);
      }
    }
    EXPECT_EQ(seen, c.afterChoice) << c.name;
  }
}

TEST(RouterServer, NewSettingsTakeEffectAtOnceAndAreStored) {
  ServerRig rig;
  rig.Connect(1);
  EXPECT_TRUE(rig.program.remoteControl.ChangeSettings({true, 9100, true, {}, true, {}}));
  EXPECT_EQ(rig.log, (Log{"reg set Zdalne = 1", "reg set ZdalnyPort = 9100", "reg set ZdalnySiec = 1",
                          "reg set ZdalniKlienci = \"\"", "reg set ZdalneOgloszenie = 1",
                          "reg set NazwaRoutera = \"\"", "listen 0.0.0.0:9100",
                          "announce SALA-101._blackmagic._tcp.local:9100 [class=Videohub, "
                          "name=SALA-101, protocol version=2.8, unique id=" +
                              remote::UniqueIdOf(kGuid) + "]"}));
  EXPECT_EQ(rig.server().Clients().Count(), 0u);
  EXPECT_TRUE(rig.program.remoteControl.Status().listening);

  rig.log.clear();
  rig.network.result = {false, "Port jest zajęty."};
  rig.program.remoteControl.ChangeSettings({true, 9101, false, {}, true, {}});
  EXPECT_EQ(rig.Only("listen"), Log{"listen 127.0.0.1:9101 -> Port jest zajęty."});
  EXPECT_FALSE(rig.program.remoteControl.Status().listening);
  EXPECT_EQ(rig.program.remoteControl.Status().reason, "Port jest zajęty.");

  // The same settings again: a failed listener is tried again.
  rig.log.clear();
  rig.network.result = {true, ""};
  rig.program.remoteControl.ChangeSettings({true, 9101, false, {}, true, {}});
  EXPECT_EQ(rig.Only("listen"), Log{"listen 127.0.0.1:9101"});
  // A listening one keeps its clients.
  rig.Connect(2);
  rig.log.clear();
  rig.program.remoteControl.ChangeSettings({true, 9101, false, {}, true, {}});
  EXPECT_EQ(rig.Only("listen"), Log{});
  EXPECT_EQ(rig.server().Clients().Count(), 1u);

  // Off after a failed listen: nothing is left to close.
  rig.network.result = {false, "Port jest zajęty."};
  rig.program.remoteControl.ChangeSettings({true, 9103, false, {}, true, {}});
  rig.log.clear();
  rig.program.remoteControl.ChangeSettings({false, 9103, false, {}, true, {}});
  EXPECT_EQ(rig.Only("listen"), Log{});
  EXPECT_EQ(rig.Only("stop"), Log{});
  EXPECT_EQ(LoadRemoteSettings(rig.registry), (RemoteSettings{false, 9103, false, {}, true, {}}));

  rig.network.result = {true, ""};
  rig.program.remoteControl.ChangeSettings({true, 9102, false, {}, true, {}});
  rig.log.clear();
  rig.program.remoteControl.ChangeSettings({false, 9102, false, {}, true, {}});
  EXPECT_EQ(rig.Only("listen"), Log{});
  EXPECT_EQ(rig.Only("stop"), Log{"stop listening"});
  EXPECT_FALSE(rig.program.remoteControl.Status().listening);
}

TEST(RouterServer, TheDialogShowsTheStateAndAppliesEachChoiceAtOnce) {
  Rig rig;
  rig.program.StartUp(Mode::Normal);
  rig.log.clear();
  rig.dialogs.remoteChoices = {{true, 9990, false, {}, true, {}}, {true, 9991, true, {}, true, {}}};
  rig.program.RemoteControlClick();
  rig.network.result = {false, "Adres jest już używany. (10048)"};
  rig.dialogs.remoteChoices = {{true, 9992, false, {}, true, {}}};
  rig.registry.failingWrites.insert("Zdalne");
  rig.program.RemoteControlClick();
  rig.network.result = {true, ""};
  rig.registry.failingWrites.clear();
  rig.dialogs.remoteChoices = {{false, 9992, false, {}, true, {}}};
  rig.program.RemoteControlClick();
  EXPECT_EQ(rig.Only("remote dialog"),
            (Log{"remote dialog: off 9990 loopback \"SALA-101\", Wyłączone.",
                 "remote dialog applied on 9990 loopback: Nasłuchuje na 127.0.0.1, port 9990.",
                 "remote dialog applied on 9991 every address: Nasłuchuje na wszystkich adresach, "
                 "port 9991. Ogłasza się w sieci jako \"SALA-101\".",
                 "remote dialog: on 9991 every address \"SALA-101\", Nasłuchuje na wszystkich "
                 "adresach, port 9991. Ogłasza się w sieci jako \"SALA-101\".",
                 "remote dialog applied on 9992 loopback: Nie nasłuchuje na porcie 9992: Adres "
                 "jest już używany. (10048) Nie zapisano ustawień w rejestrze.",
                 "remote dialog: on 9992 loopback \"SALA-101\", Nie nasłuchuje na porcie 9992: "
                 "Adres jest już używany. (10048)",
                 "remote dialog applied off 9992 loopback: Wyłączone."}));
  EXPECT_EQ(LoadRemoteSettings(rig.registry), (RemoteSettings{false, 9992, false, {}, true, {}}));
}

TEST(RemoteSettings, APortIsTypedAsDigitsFrom1To65535) {
  const struct {
    const char* text;
    std::optional<std::uint16_t> port;
  } cases[] = {{"9990", 9990}, {"1", 1},          {"65535", 65535},     {"0", std::nullopt},
               {"65536", std::nullopt}, {"", std::nullopt}, {"99x", std::nullopt},
               {"-1", std::nullopt},    {" 80", std::nullopt}, {"000080", std::nullopt},
               {"00080", 80}};
  for (const auto& c : cases) EXPECT_EQ(ParsePort(c.text), c.port) << c.text;
}

struct NamesSeen : NamesObserver {
  int changes = 0;
  void NamesChanged() override { ++changes; }
};

TEST(RenameInput, AsksForTheNameStoresItAndTellsTheWindowAndEveryClient) {
  ServerRig rig({{"Zdalne", Dword(1)}, {"NazwaWejscia2", Sz("Kamera")}});
  NamesSeen window;
  rig.program.names.Attach(window);
  rig.Connect(1);
  rig.dialogs.typedNames = {"Kamera 2", std::nullopt, std::string(65, 'x'), ""};
  for (int i = 0; i < 4; ++i) rig.program.RenameInputClick(2);
  const std::string prompt =
      "ask [Zmień nazwę] Nazwa wejścia 2 (na obu kanałach; pusta: domyślna, najwyżej 64 znaki): ";
  EXPECT_EQ(rig.log, (Log{prompt + "\"Kamera\"", "reg set NazwaWejscia2 = \"Kamera 2\"",
                          prompt + "\"Kamera 2\"", prompt + "\"Kamera 2\"",
                          prompt + "\"Kamera 2\"", "reg set NazwaWejscia2 = \"\""}));
  EXPECT_EQ(rig.network.Take(1),
            "INPUT LABELS:\n1 Kamera 2\n\nINPUT LABELS:\n1 Wejście 2\n\n");
  EXPECT_EQ(window.changes, 2);
  EXPECT_EQ(rig.program.names.InputName(2), "Wejście 2");

  // A client's label reaches the window too.
  rig.Request(1, "INPUT LABELS:\n0 Ekran\n\n");
  EXPECT_EQ(window.changes, 3);
  EXPECT_EQ(rig.program.names.InputName(1), "Ekran");
}

TEST(RenameInput, NamesAreReadAtTheStartOfTheWindowFormWithTheServerOff) {
  Rig rig;
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {{"NazwaWejscia4", Sz("Kamera")}};
  rig.program.StartUp(Mode::Normal);
  EXPECT_EQ(rig.program.names.InputName(4), "Kamera");
  EXPECT_EQ(rig.Only("listen"), Log{});
}

TEST(RouterServer, TheUniqueIdIsStablePerMachine) {
  EXPECT_EQ(remote::UniqueIdOf(kGuid), remote::UniqueIdOf(kGuid));
  EXPECT_NE(remote::UniqueIdOf(kGuid), remote::UniqueIdOf("another machine"));
  const std::string id = remote::UniqueIdOf(kGuid);
  EXPECT_EQ(id.size(), 12u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
}  // namespace selvix::testing
