// The router protocol's reader and the names and settings it relies on.
#include <gtest/gtest.h>

#include "fakes.h"
#include "remote/router_protocol.h"
#include "settings/remote_settings.h"

namespace selvix::testing {
namespace {

using remote::Block;
using remote::BlockReader;

// Feeds the chunks one after another; the blocks read, or nullopt when the
// reader gave up on the stream.
std::optional<std::vector<Block>> Read(const std::vector<std::string>& chunks) {
  BlockReader reader;
  std::vector<Block> blocks;
  for (const std::string& chunk : chunks) {
    if (!reader.Feed(chunk, blocks)) return std::nullopt;
  }
  return blocks;
}

std::vector<std::string> Bytes(const std::string& text) {
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  return bytes;
}

const std::string kTwoBlocks = "VIDEO OUTPUT ROUTING:\n0 1\n1 2\n\nPING:\n\n";
const std::vector<Block> kTwoBlocksRead = {{"VIDEO OUTPUT ROUTING:", {"0 1", "1 2"}},
                                           {"PING:", {}}};

TEST(BlockReader, ReadsTheSameBlocksHoweverTheStreamIsCut) {
  const struct {
    const char* name;
    std::vector<std::string> chunks;
  } cases[] = {
      {"one piece", {kTwoBlocks}},
      {"byte by byte", Bytes(kTwoBlocks)},
      {"cut inside a line and between the line end and the empty line",
       {"VIDEO OUTPUT ROU", "TING:\n0 ", "1\n1 2\n", "\nPI", "NG:\n", "\n"}},
      {"CRLF line ends", {"VIDEO OUTPUT ROUTING:\r\n0 1\r\n1 2\r\n\r\nPING:\r\n\r\n"}},
      {"CRLF cut between CR and LF", {"VIDEO OUTPUT ROUTING:\r", "\n0 1\r\n1 2\r\n\r", "\nPING:\n\n"}},
      {"empty lines before and between blocks",
       {"\n\n\r\nVIDEO OUTPUT ROUTING:\n0 1\n1 2\n\n\n\nPING:\n\n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.chunks), kTwoBlocksRead) << c.name;
  }
}

TEST(BlockReader, KeepsHalfABlockUntilItsEmptyLineComes) {
  BlockReader reader;
  std::vector<Block> blocks;
  ASSERT_TRUE(reader.Feed("INPUT LABELS:\n0 Kamera\n", blocks));
  EXPECT_TRUE(blocks.empty());
  ASSERT_TRUE(reader.Feed("\n", blocks));
  EXPECT_EQ(blocks, (std::vector<Block>{{"INPUT LABELS:", {"0 Kamera"}}}));
}

TEST(BlockReader, GivesUpOnALineOrABlockPastItsLimit) {
  const std::string longest(remote::kMaxLineBytes, 'x');
  EXPECT_TRUE(Read({"H:\n" + longest + "\n\n"}));
  EXPECT_TRUE(Read({"H:\n" + longest + "\r\n\n"}));
  EXPECT_FALSE(Read({"H:\n" + longest + "x\n\n"}));
  // No line end at all: the reader stops holding bytes at the limit.
  EXPECT_FALSE(Read({std::string(100000, '\x01')}));
  std::string lines;
  for (std::size_t i = 0; i < remote::kMaxBlockLines; ++i) lines += "0 0\n";
  EXPECT_TRUE(Read({"H:\n" + lines + "\n"}));
  EXPECT_FALSE(Read({"H:\n" + lines + "0 0\n\n"}));
}

TEST(BlockReader, FormatsBlocksAndRepliesWithTheirEmptyLine) {
  EXPECT_EQ(remote::Format("PING:", {}), "PING:\n\n");
  EXPECT_EQ(remote::Format("VIDEO OUTPUT ROUTING:", {"0 1", "1 4"}),
            "VIDEO OUTPUT ROUTING:\n0 1\n1 4\n\n");
  EXPECT_EQ(remote::Reply(remote::kNak), "NAK\n\n");
}

TEST(Names, AreShortWellFormedUtf8WithoutControlCharacters) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"", true},
      {"Kamera 1", true},
      {"Wejście ąęłńóśźż", true},
      {std::string(64, 'x'), true},
      {std::string(65, 'x'), false},
      {[] {
         std::string s;
         for (int i = 0; i < 64; ++i) s += "ś";
         return s;
       }(),
       true},
      {"ś" + std::string(64, 'x'), false},
      {"tab\there", false},
      {"del\x7f", false},
      {"\xC2\x85", false},          // a C1 control
      {"\xC3", false},              // cut
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF0\x9F\x8E\xA5", true},   // U+1F3A5
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidName(c.name), c.valid) << c.name;
}

TEST(RemoteSettings, TakeAnythingUnusableAsTheDefaultSilently) {
  const struct {
    const char* name;
    FakeRegistry::Values values;
    RemoteSettings expected;
  } cases[] = {
      {"no values", {}, {false, 9990, false, {}, true, {}}},
      {"all set",
       {{"Zdalne", Dword(1)}, {"ZdalnyPort", Dword(12345)}, {"ZdalnySiec", Dword(1)}},
       {true, 12345, true, {}, true, {}}},
      {"the port's bounds", {{"ZdalnyPort", Dword(1)}}, {false, 1, false, {}, true, {}}},
      {"the port's upper bound", {{"ZdalnyPort", Dword(65535)}}, {false, 65535, false, {}, true, {}}},
      {"port 0", {{"ZdalnyPort", Dword(0)}}, {false, 9990, false, {}, true, {}}},
      {"port too large", {{"ZdalnyPort", Dword(65536)}}, {false, 9990, false, {}, true, {}}},
      {"negative port", {{"ZdalnyPort", Dword(-1)}}, {false, 9990, false, {}, true, {}}},
      {"flags of 2", {{"Zdalne", Dword(2)}, {"ZdalnySiec", Dword(2)}}, {false, 9990, false, {}, true, {}}},
      {"other types",
       {{"Zdalne", Sz("1")}, {"ZdalnyPort", OtherType(4)}, {"ZdalnySiec", Binary({1, 0, 0, 0})},
        {"ZdalneOgloszenie", Sz("0")}, {"NazwaRoutera", Dword(1)}},
       {false, 9990, false, {}, true, {}}},
      {"the announcement off, a name",
       {{"ZdalneOgloszenie", Dword(0)}, {"NazwaRoutera", Sz("Aula Ś 2")}},
       {false, 9990, false, {}, false, "Aula Ś 2"}},
      {"an announcement of 2", {{"ZdalneOgloszenie", Dword(2)}}, {false, 9990, false, {}, true, {}}},
      {"no router's name: a dot", {{"NazwaRoutera", Sz("sala.101")}}, {false, 9990, false, {}, true, {}}},
      {"no router's name: a backslash", {{"NazwaRoutera", Sz("SALA\\101")}},
       {false, 9990, false, {}, true, {}}},
      {"no router's name: too long", {{"NazwaRoutera", Sz(std::string(65, 'x'))}},
       {false, 9990, false, {}, true, {}}},
      {"no router's name: a control character", {{"NazwaRoutera", Sz("SALA\t1")}},
       {false, 9990, false, {}, true, {}}},
      {"the longest router's name", {{"NazwaRoutera", Sz(std::string(64, 'x'))}},
       {false, 9990, false, {}, true, std::string(64, 'x')}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = c.values;
    EXPECT_EQ(LoadRemoteSettings(rig.registry), c.expected) << c.name;
    EXPECT_TRUE(rig.log.empty()) << c.name;
  }
}

TEST(RemoteSettings, TheMachinesValuesStandInForTheUsersMissingOrUnusableOnes) {
  Rig rig;
  rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey) = {
      {"Zdalne", Dword(1)}, {"ZdalnyPort", Dword(9991)}, {"ZdalnySiec", Dword(1)}};
  EXPECT_EQ(LoadRemoteSettings(rig.registry), (RemoteSettings{true, 9991, true, {}, true, {}}));
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {
      {"Zdalne", Dword(0)}, {"ZdalnyPort", Dword(70000)}, {"ZdalnySiec", Sz("0")}};
  EXPECT_EQ(LoadRemoteSettings(rig.registry), (RemoteSettings{false, 9991, true, {}, true, {}}));
  rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["ZdalnyPort"] = Dword(0);
  EXPECT_EQ(LoadRemoteSettings(rig.registry).port, 9990);
  // Only read: the machine's key is never opened for writing.
  EXPECT_TRUE(rig.log.empty());
}

TEST(RemoteSettings, AreStoredAsThreeDwordsAndTheClientsAsText) {
  Rig rig;
  EXPECT_TRUE(StoreRemoteSettings(rig.registry, {true, 9000, true, {}, true, {}}));
  EXPECT_EQ(rig.log, (Log{"reg set Zdalne = 1", "reg set ZdalnyPort = 9000", "reg set ZdalnySiec = 1",
                          "reg set ZdalniKlienci = \"\"", "reg set ZdalneOgloszenie = 1",
                          "reg set NazwaRoutera = \"\""}));
  rig.log.clear();
  EXPECT_TRUE(StoreRemoteSettings(
      rig.registry,
      {true, 9000, true, ParseAllowedClients("10.0.0.0/8,192.168.1.7").clients, true, {}}));
  EXPECT_EQ(rig.Only("reg set ZdalniKlienci"),
            Log{"reg set ZdalniKlienci = \"10.0.0.0/8 192.168.1.7\""});
  rig.registry.failingWrites.insert("ZdalnyPort");
  EXPECT_FALSE(StoreRemoteSettings(rig.registry, {true, 9001, false, {}, true, {}}));
}

TEST(RemoteSettings, TheAnnouncementAndTheRoutersNameAreStoredAfterThem) {
  Rig rig;
  EXPECT_TRUE(StoreRemoteSettings(rig.registry, {true, 9000, true, {}, true, {}}));
  EXPECT_TRUE(StoreRemoteSettings(rig.registry, {true, 9000, true, {}, false, "SALA-7"}));
  EXPECT_EQ(rig.log, (Log{"reg set Zdalne = 1", "reg set ZdalnyPort = 9000", "reg set ZdalnySiec = 1",
                          "reg set ZdalniKlienci = \"\"", "reg set ZdalneOgloszenie = 1",
                          "reg set NazwaRoutera = \"\"", "reg set Zdalne = 1",
                          "reg set ZdalnyPort = 9000", "reg set ZdalnySiec = 1",
                          "reg set ZdalniKlienci = \"\"", "reg set ZdalneOgloszenie = 0",
                          "reg set NazwaRoutera = \"SALA-7\""}));
}

TEST(NameStore, ShowsDefaultsForMissingEmptyOrUnusableNames) {
  Rig rig;
  rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey) = {
      {"NazwaWejscia1", Sz("Kamera")},
      {"NazwaWejscia2", Sz("")},
      {"NazwaWejscia3", Dword(3)},
      {"NazwaWejscia4", Sz(std::string(65, 'x'))},
      {"NazwaWejscia5", Sz("Czarny")},
      {"NazwaKanaluB", Sz("Projektor")}};
  NameStore names(rig.registry);
  names.Load();
  EXPECT_EQ(names.InputName(1), "Kamera");
  EXPECT_EQ(names.InputName(2), "Wejście 2");
  EXPECT_EQ(names.InputName(3), "Wejście 3");
  EXPECT_EQ(names.InputName(4), "Wejście 4");
  EXPECT_EQ(names.InputName(5), "Czarny");
  EXPECT_EQ(names.ChannelName(Channel::A), "Kanał A");
  EXPECT_EQ(names.ChannelName(Channel::B), "Projektor");

  EXPECT_TRUE(names.SetInputName(5, ""));
  EXPECT_EQ(names.InputName(5), "Rozłączony");
  EXPECT_FALSE(names.SetChannelName(Channel::A, std::string(65, 'y')));
  EXPECT_EQ(names.ChannelName(Channel::A), "Kanał A");
}

}  // namespace
}  // namespace selvix::testing
