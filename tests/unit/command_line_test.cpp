#include <gtest/gtest.h>

#include "app/command_line.h"

#include <optional>

namespace selvix::testing {
namespace {

constexpr ChannelOrder Route(Channel channel, std::int32_t n) {
  return {channel, ChannelAction::Route, n};
}
constexpr ChannelOrder Off(Channel channel) { return {channel, ChannelAction::Disconnect, 0}; }
constexpr ChannelOrder On(Channel channel) { return {channel, ChannelAction::Reconnect, 0}; }

struct ParseCase {
  std::vector<std::string> arguments;
  CommandLineKind kind;
  std::vector<ChannelOrder> orders;  // for a Command without status
  bool status = false;
};

TEST(CommandLine, ParsesEachFormAndRejectsWhatLooksLikeOne) {
  using K = CommandLineKind;
  const Channel A = Channel::A, B = Channel::B;
  const ParseCase cases[] = {
      // Not a command: the modes and the window as before.
      {{}, K::NotACommand, {}},
      {{"auto"}, K::NotACommand, {}},
      {{"uninstal"}, K::NotACommand, {}},
      {{"Auto"}, K::NotACommand, {}},
      {{"auto", "x"}, K::NotACommand, {}},
      {{"status", "now"}, K::NotACommand, {}},
      // Commands.
      {{"A=2"}, K::Command, {Route(A, 2)}},
      {{"a=1"}, K::Command, {Route(A, 1)}},
      {{"A=2", "B=4"}, K::Command, {Route(A, 2), Route(B, 4)}},
      {{"b=3", "A=4"}, K::Command, {Route(B, 3), Route(A, 4)}},
      {{"B=off"}, K::Command, {Off(B)}},
      {{"B=on"}, K::Command, {On(B)}},
      {{"A=OFF", "b=On"}, K::Command, {Off(A), On(B)}},
      {{"status"}, K::Command, {}, true},
      {{"STATUS"}, K::Command, {}, true},
      // Bad.
      {{"A=5"}, K::Bad, {}},
      {{"A=0"}, K::Bad, {}},
      {{"C=1"}, K::Bad, {}},
      {{"A="}, K::Bad, {}},
      {{"=2"}, K::Bad, {}},
      {{"AB=2"}, K::Bad, {}},
      {{"A=22"}, K::Bad, {}},
      {{"A=2", "A=3"}, K::Bad, {}},
      {{"A=2", "auto"}, K::Bad, {}},
      {{"auto", "B=1"}, K::Bad, {}},
      {{"status", "A=1"}, K::Bad, {}},
      {{"A=2", "B=3", "A=1"}, K::Bad, {}},
      {{"A=" + std::string(100, '1')}, K::Bad, {}},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.kind, c.kind) << shown;
    if (c.kind != K::Command) continue;
    EXPECT_EQ(line.command.status, c.status) << shown;
    EXPECT_EQ(line.command.orders, c.orders) << shown;
  }
}

// A preset's recall: the single argument, its value a number or a valid name
// kept as given (the slot is found when it is carried out).
TEST(CommandLine, ParsesAPresetsRecallAsTheSingleArgument) {
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
      {{"preset=3"}, "3"},
      {{"PRESET=Wykład"}, "Wykład"},
      {{"Preset=Sala 2"}, "Sala 2"},
      {{"preset=9"}, "9"},
      {{"preset=" + std::string(64, 'x')}, std::string(64, 'x')},
      {{"preset=" + std::string(65, 'x')}, std::nullopt},
      {{"preset="}, std::nullopt},
      {{"preset=a\tb"}, std::nullopt},
      {{"preset=\xC5"}, std::nullopt},
      {{"preset=1", "A=2"}, std::nullopt},
      {{"A=2", "preset=1"}, std::nullopt},
      {{"preset=1", "preset=2"}, std::nullopt},
      {{"presets=1"}, std::nullopt},
  };
  for (const auto& [arguments, preset] : cases) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.kind, preset ? CommandLineKind::Command : CommandLineKind::Bad) << arguments[0];
    EXPECT_EQ(line.command.preset, preset.value_or("")) << arguments[0];
    EXPECT_TRUE(line.command.orders.empty()) << arguments[0];
    EXPECT_FALSE(line.command.status) << arguments[0];
  }
  const SwitchCommand recall = ParseCommandLine({"PRESET=Sala 2"}).command;
  EXPECT_EQ(CommandText(recall), "preset=Sala 2");
  EXPECT_EQ(ParseCommandLine({CommandText(recall)}).command, recall);
}

TEST(CommandLine, NamesTheArgumentNotUnderstoodWithinBounds) {
  EXPECT_EQ(ParseCommandLine({"A=2", "C=1"}).bad, "C=1");
  EXPECT_EQ(ParseCommandLine({"B=" + std::string(100, 'x')}).bad.size(), kLongestCommandArgument);
}

TEST(CommandLine, TextParsesBackToTheSameCommand) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"a=2", "B=OFF"}, {"b=on"}, {"status"}, {"B=4", "A=1"}}) {
    const SwitchCommand command = ParseCommandLine(arguments).command;
    std::vector<std::string> words;
    std::string text = CommandText(command);
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t blank = text.find(' ', at);
      words.push_back(text.substr(at, blank == std::string::npos ? blank : blank - at));
      at = blank == std::string::npos ? blank : blank + 1;
    }
    EXPECT_EQ(ParseCommandLine(words).command, command) << text;
  }
  EXPECT_EQ(CommandText(ParseCommandLine({"a=2", "B=OFF"}).command), "A=2 B=off");
}

TEST(CommandLine, StatusLineShowsEachCode) {
  EXPECT_EQ(StatusLine(2, 14, true), "A=2 B=off:4 switch=connected");
  EXPECT_EQ(StatusLine(11, 1, false), "A=off:1 B=1 switch=missing");
  EXPECT_EQ(StatusLine(10, -3, true), "A=invalid B=invalid switch=connected");
  EXPECT_EQ(StatusLine(2, 14, true, 3), "A=2 B=off:4 switch=connected preset=3");
}

TEST(CommandLine, ReplyPacksAndUnpacks) {
  const HandOffReply replies[] = {
      {ExitCode::Done, 2, 14, true},
      {ExitCode::NotConnected, 11, 4, false},
      {ExitCode::BadCommand, 1, 1, true},
  };
  for (const HandOffReply& reply : replies) {
    EXPECT_EQ(UnpackReply(PackReply(reply)), reply);
  }
  // Codes the program does not make itself travel as 0 ("invalid").
  EXPECT_EQ(UnpackReply(PackReply({ExitCode::Done, 7, -1, true})),
            (HandOffReply{ExitCode::Done, 0, 0, true}));
  // What a window answers that is not the program: nothing.
  EXPECT_EQ(UnpackReply(0), std::nullopt);
  EXPECT_EQ(UnpackReply(1), std::nullopt);
  EXPECT_EQ(UnpackReply(PackReply({ExitCode::Done, 1, 1, true}) | 0x7F00u), std::nullopt);
}

}  // namespace
}  // namespace selvix::testing
