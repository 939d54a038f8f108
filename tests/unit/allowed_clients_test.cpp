// The router-control server's list of allowed clients: its text read
// strictly, an entry not read never letting anyone in, who a list lets in,
// and the list as each of its sources (the user's own, the machine's
// default) gives it. The policy's reading is in policies_test.cpp, the
// accept decision in router_server_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "settings/allowed_clients.h"
#include "settings/remote_settings.h"

namespace selvix::testing {
namespace {

Ipv4Address Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return {(a << 24) | (b << 16) | (c << 8) | d};
}

std::string Joined(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += "[" + entry + "]";
  return text;
}

TEST(AllowedClients, TheTextIsReadStrictlyAndAnEntryNotReadIsLeftOut) {
  const struct {
    std::string text;
    std::string allows;  // as stored again; "" anyone
    std::string bad;     // the entries not read, each in brackets
  } cases[] = {
      // Empty, or separators only: anyone.
      {"", "", ""},
      {" ,; ", "", ""},
      {"10.1.2.3", "10.1.2.3", ""},
      {"192.168.10.0/24 10.1.2.3", "192.168.10.0/24 10.1.2.3", ""},
      // Every separator, any number of them; /32 is the bare address.
      {" 10.1.2.3,,10.1.2.4;  10.0.0.0/8 ;", "10.1.2.3 10.1.2.4 10.0.0.0/8", ""},
      {"10.1.2.3/32", "10.1.2.3", ""},
      {"0.0.0.0/0", "0.0.0.0/0", ""},
      {"255.255.255.255", "255.255.255.255", ""},
      {"172.16.0.0/12", "172.16.0.0/12", ""},
      {"10.1.2.128/25", "10.1.2.128/25", ""},
      // Dotted quads only: no short, octal or hexadecimal forms.
      {"10.1", "127.0.0.1", "[10.1]"},
      {"10", "127.0.0.1", "[10]"},
      {"10.1.2", "127.0.0.1", "[10.1.2]"},
      {"10.1.2.3.4", "127.0.0.1", "[10.1.2.3.4]"},
      {"010.1.2.3", "127.0.0.1", "[010.1.2.3]"},
      {"10.1.2.03", "127.0.0.1", "[10.1.2.03]"},
      {"0x0A.1.2.3", "127.0.0.1", "[0x0A.1.2.3]"},
      {"167838211", "127.0.0.1", "[167838211]"},
      {"10.1.2.256", "127.0.0.1", "[10.1.2.256]"},
      {"10.1.2.1000", "127.0.0.1", "[10.1.2.1000]"},
      {"10..2.3", "127.0.0.1", "[10..2.3]"},
      {"10.1.2.3.", "127.0.0.1", "[10.1.2.3.]"},
      {".10.1.2.3", "127.0.0.1", "[.10.1.2.3]"},
      {"+10.1.2.3", "127.0.0.1", "[+10.1.2.3]"},
      {"10.1.2.-3", "127.0.0.1", "[10.1.2.-3]"},
      {"host.example", "127.0.0.1", "[host.example]"},
      // Prefix lengths 0-32 without leading zeros, and no host bits set.
      {"10.0.0.0/33", "127.0.0.1", "[10.0.0.0/33]"},
      {"10.0.0.0/", "127.0.0.1", "[10.0.0.0/]"},
      {"10.0.0.0/08", "127.0.0.1", "[10.0.0.0/08]"},
      {"10.0.0.0/-8", "127.0.0.1", "[10.0.0.0/-8]"},
      {"10.0.0.0/8/8", "127.0.0.1", "[10.0.0.0/8/8]"},
      {"/8", "127.0.0.1", "[/8]"},
      {"192.168.10.5/24", "127.0.0.1", "[192.168.10.5/24]"},
      {"10.0.0.0/0", "127.0.0.1", "[10.0.0.0/0]"},
      {"10.1.2.129/25", "127.0.0.1", "[10.1.2.129/25]"},
      // No IPv6, and no other separators (a tab or a line break is part of
      // its entry).
      {"::1", "127.0.0.1", "[::1]"},
      {"fe80::/10", "127.0.0.1", "[fe80::/10]"},
      {"::ffff:10.1.2.3", "127.0.0.1", "[::ffff:10.1.2.3]"},
      {"10.1.2.3\t10.1.2.4", "127.0.0.1", "[10.1.2.3\t10.1.2.4]"},
      {"10.1.2.3\n", "127.0.0.1", "[10.1.2.3\n]"},
      // The entries read stay; a list of bad entries only is 127.0.0.1
      // alone, never anyone.
      {"10.1.2.3 10.1 192.168.10.5/24 10.9.0.0/16", "10.1.2.3 10.9.0.0/16",
       "[10.1][192.168.10.5/24]"},
      {"*", "127.0.0.1", "[*]"},
  };
  for (const auto& c : cases) {
    const ParsedClients parsed = ParseAllowedClients(c.text);
    EXPECT_EQ(FormatAllowedClients(parsed.clients), c.allows) << c.text;
    EXPECT_EQ(parsed.clients.anyone, c.allows.empty()) << c.text;
    EXPECT_EQ(Joined(parsed.bad), c.bad) << c.text;
    EXPECT_FALSE(parsed.tooLong) << c.text;
    // What is stored reads back as the same list, without a bad entry.
    const ParsedClients again = ParseAllowedClients(FormatAllowedClients(parsed.clients));
    EXPECT_TRUE(again.bad.empty()) << c.text;
    EXPECT_EQ(FormatAllowedClients(again.clients), c.allows) << c.text;
  }
}

TEST(AllowedClients, ATextPastTheBoundIsNotReadAndLetsIn127001Alone) {
  std::string text;
  while (text.size() + 9 <= kMaxAllowedClientsText) text += "10.1.2.3 ";
  text.resize(kMaxAllowedClientsText, ' ');
  const ParsedClients longest = ParseAllowedClients(text);
  EXPECT_FALSE(longest.tooLong);
  EXPECT_TRUE(longest.bad.empty());
  EXPECT_TRUE(Allows(longest.clients, Address(10, 1, 2, 3)));

  const ParsedClients over = ParseAllowedClients(text + "0.0.0.0/0");
  EXPECT_TRUE(over.tooLong);
  EXPECT_EQ(over.clients, kOnlyThisComputer);
  EXPECT_FALSE(Allows(over.clients, Address(10, 1, 2, 3)));
  EXPECT_TRUE(Allows(over.clients, kLoopbackAddress));
}

TEST(AllowedClients, LetsInTheListedAddressesAnd127001) {
  const struct {
    const char* list;
    Ipv4Address peer;
    bool allowed;
  } cases[] = {
      {"", Address(203, 0, 113, 9), true},
      {"10.1.2.3", Address(10, 1, 2, 3), true},
      {"10.1.2.3", Address(10, 1, 2, 4), false},
      {"192.168.10.0/24", Address(192, 168, 10, 0), true},
      {"192.168.10.0/24", Address(192, 168, 10, 255), true},
      {"192.168.10.0/24", Address(192, 168, 11, 1), false},
      {"192.168.10.0/24", Address(192, 168, 9, 255), false},
      {"10.1.2.128/25", Address(10, 1, 2, 127), false},
      {"10.1.2.128/25", Address(10, 1, 2, 200), true},
      {"0.0.0.0/0", Address(203, 0, 113, 9), true},
      {"128.0.0.0/1", Address(127, 255, 255, 255), false},
      {"128.0.0.0/1", Address(128, 0, 0, 0), true},
      {"10.1.2.3 192.168.10.0/24", Address(192, 168, 10, 7), true},
      // 127.0.0.1 always; the rest of 127.0.0.0/8 only when listed.
      {"10.1.2.3", kLoopbackAddress, true},
      {"10.1", kLoopbackAddress, true},
      {"10.1.2.3", Address(127, 0, 0, 2), false},
      {"127.0.0.0/8", Address(127, 0, 0, 2), true},
      // A bad entry lets no one in: not its host, not its network.
      {"192.168.10.5/24", Address(192, 168, 10, 5), false},
      {"192.168.10.5/24", Address(192, 168, 10, 6), false},
      {"10.1", Address(10, 0, 0, 1), false},
      {"10.1", Address(10, 1, 0, 0), false},
      {"::ffff:10.1.2.3", Address(10, 1, 2, 3), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Allows(ParseAllowedClients(c.list).clients, c.peer), c.allowed)
        << c.list << " " << c.peer.bits;
  }
}

TEST(AllowedClients, TheDialogNamesTheEntriesNotReadOrTheLength) {
  EXPECT_EQ(ClientsProblem(ParseAllowedClients("10.1.2.3 192.168.10.0/24")), "");
  EXPECT_EQ(ClientsProblem(ParseAllowedClients("")), "");
  EXPECT_EQ(ClientsProblem(ParseAllowedClients("10.1.2.3, 10.1;192.168.10.5/24")),
            "Niepoprawne wpisy na liście klientów: 10.1 192.168.10.5/24\n\nPodaj adresy IPv4 "
            "(10.1.2.3) lub sieci (192.168.10.0/24), oddzielone spacjami, przecinkami lub "
            "średnikami.");
  EXPECT_EQ(ClientsProblem(ParseAllowedClients(std::string(kMaxAllowedClientsText + 1, ' '))),
            "Lista klientów jest za długa (najwyżej 1024 znaki).");
}

// The user's own list, else the machine's default, else anyone. A value
// that is there but cannot be read lets in 127.0.0.1 alone: counted as no
// value, it would let anyone in.
TEST(AllowedClients, TheStoredListCountsOverTheMachinesAndABrokenOneLetsNoOneIn) {
  const struct {
    const char* name;
    std::optional<RegistryValue> own;
    std::optional<RegistryValue> machine;
    std::string allows;
  } cases[] = {
      {"neither", std::nullopt, std::nullopt, ""},
      {"the user's", Sz("10.1.2.3"), Sz("10.0.0.0/8"), "10.1.2.3"},
      {"the user's empty one: anyone", Sz(""), Sz("10.0.0.0/8"), ""},
      {"the machine's", std::nullopt, Sz("10.0.0.0/8"), "10.0.0.0/8"},
      {"a bad entry left out", Sz("10.1 10.1.2.3"), std::nullopt, "10.1.2.3"},
      {"only bad entries", Sz("10.1"), Sz("10.0.0.0/8"), "127.0.0.1"},
      {"the user's of another type", Dword(0), Sz("10.0.0.0/8"), "127.0.0.1"},
      {"the user's expandable text", Sz("10.1.2.3", RegistryType::ExpandString), std::nullopt,
       "127.0.0.1"},
      {"the machine's of another type", std::nullopt, Binary({}), "127.0.0.1"},
      {"the user's too long", Sz(std::string(kMaxAllowedClientsText + 1, ' ')), std::nullopt,
       "127.0.0.1"},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["Zdalne"] = Dword(1);
    if (c.own) rig.registry.At(RegistryRoot::CurrentUser, kSettingsKey)["ZdalniKlienci"] = *c.own;
    if (c.machine) {
      rig.registry.At(RegistryRoot::LocalMachine, kSettingsKey)["ZdalniKlienci"] = *c.machine;
    }
    RemoteFixed fixed;
    const RemoteSettings settings = LoadRemoteSettings(rig.registry, &fixed);
    EXPECT_EQ(FormatAllowedClients(settings.clients), c.allows) << c.name;
    EXPECT_FALSE(fixed.clients) << c.name;
    EXPECT_TRUE(settings.on) << c.name;
  }
}

}  // namespace
}  // namespace selvix::testing
