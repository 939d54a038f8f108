// Which handed-over messages the running copy runs, and the security of the
// section that keeps its key. What an integrity level below medium may open
// is Windows' to enforce (Wine does not): here the descriptor asked for.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_key.h"
#include "app/command_run.h"

namespace selvix {
namespace {

CommandKey KeyOf(unsigned char first) {
  CommandKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(first + 7 * i);
  return key;
}

// The key with one bit of byte `at` turned.
CommandKey Turned(CommandKey key, std::size_t at) {
  key[at] ^= 0x01;
  return key;
}

TEST(CommandKey, OnlyABoundedMessageOfOursLedByTheCopysKeyIsRun) {
  const CommandKey key = KeyOf(0x41);
  const std::string longest(kLongestHandOffText, 'x');
  const std::string preset = "preset=Wykład środa";
  struct Case {
    const char* name;
    std::optional<CommandKey> copys;  // the running copy's key, if it has one
    std::uintptr_t mark;
    std::optional<std::string> message;  // none: no data at all
    std::optional<std::string> run;      // the text run, none when refused
  };
  const Case cases[] = {
      {"the key and a command", key, kCommandMark, CommandMessage(key, "A=2 B=off"), "A=2 B=off"},
      {"the key and a preset's name", key, kCommandMark, CommandMessage(key, preset), preset},
      {"the key and the longest text", key, kCommandMark, CommandMessage(key, longest), longest},
      // Taken, and answered as a bad command by the program.
      {"the key alone", key, kCommandMark, CommandMessage(key, ""), ""},
      {"a text one byte too long", key, kCommandMark, CommandMessage(key, longest + "x"),
       std::nullopt},
      {"the command without a key", key, kCommandMark, std::string("A=2"), std::nullopt},
      {"the first byte of the key wrong", key, kCommandMark, CommandMessage(Turned(key, 0), "A=2"),
       std::nullopt},
      {"the last byte of the key wrong", key, kCommandMark,
       CommandMessage(Turned(key, kCommandKeyBytes - 1), "A=2"), std::nullopt},
      {"another copy's key", key, kCommandMark, CommandMessage(KeyOf(0x42), "A=2"), std::nullopt},
      {"a key cut short", key, kCommandMark,
       CommandMessage(key, "").substr(0, kCommandKeyBytes - 1), std::nullopt},
      {"nothing", key, kCommandMark, std::string(), std::nullopt},
      {"no data", key, kCommandMark, std::nullopt, std::nullopt},
      {"another mark", key, kCommandMark + 1, CommandMessage(key, "A=2"), std::nullopt},
      {"a copy without a key, sent zeros", std::nullopt, kCommandMark,
       CommandMessage(CommandKey{}, "A=2"), std::nullopt},
  };
  for (const Case& c : cases) {
    const void* data = c.message ? c.message->data() : nullptr;
    // No data with a size: what a sender may claim.
    const std::size_t size = c.message ? c.message->size() : kCommandKeyBytes + 3;
    EXPECT_EQ(AcceptedCommand(c.copys, c.mark, data, size), c.run) << c.name;
  }
}

// The descriptor's parts: "D:P(ace)(ace)S:(ace)" into the flags of each part
// and its entries' fields.
struct Part {
  std::string flags;
  std::vector<std::vector<std::string>> entries;
};

std::vector<std::string> Fields(const std::string& entry) {
  std::vector<std::string> fields;
  std::stringstream in(entry);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  return fields;
}

std::optional<Part> PartOf(const std::string& sddl, char name) {
  const std::size_t start = sddl.find(std::string(1, name) + ":");
  if (start == std::string::npos) return std::nullopt;
  Part part;
  std::size_t at = start + 2;
  while (at < sddl.size() && sddl[at] != '(' && sddl[at + 1] != ':') part.flags += sddl[at++];
  while (at < sddl.size() && sddl[at] == '(') {
    const std::size_t end = sddl.find(')', at);
    part.entries.push_back(Fields(sddl.substr(at + 1, end - at - 1)));
    at = end + 1;
  }
  return part;
}

TEST(CommandKey, TheSectionIsReadByTheCopysUserAloneAndByNothingBelowMedium) {
  const std::string user = "S-1-5-21-1004336348-1177238915-682003330-1001";
  const std::string sddl = CommandKeySecurity(user);
  const std::optional<Part> access = PartOf(sddl, 'D');
  const std::optional<Part> label = PartOf(sddl, 'S');
  ASSERT_TRUE(access && label) << sddl;
  // Nothing inherited, nothing but reading, no one but the user (neither the
  // administrators an elevated copy's own default would name, nor Everyone).
  EXPECT_EQ(access->flags, "P") << sddl;
  EXPECT_EQ(access->entries, (std::vector<std::vector<std::string>>{{"A", "", "GR", "", "", user}}))
      << sddl;
  // Medium, no read up and no write up: a low process may not even read it.
  ASSERT_EQ(label->entries.size(), 1u) << sddl;
  const std::vector<std::string>& mandatory = label->entries[0];
  ASSERT_EQ(mandatory.size(), 6u) << sddl;
  EXPECT_EQ(mandatory[0], "ML");
  EXPECT_EQ(mandatory[5], "ME");
  EXPECT_NE(mandatory[2].find("NR"), std::string::npos) << sddl;
  EXPECT_NE(mandatory[2].find("NW"), std::string::npos) << sddl;
}

}  // namespace
}  // namespace selvix
