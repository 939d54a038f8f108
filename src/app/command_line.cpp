#include "app/command_line.h"

#include <cctype>

#include "domain/channel_code.h"
#include "settings/presets.h"
#include "settings/remote_settings.h"

namespace selvix {

namespace {

constexpr char kStatus[] = "status";
constexpr char kPreset[] = "preset=";

std::string Lower(const std::string& text) {
  std::string lower;
  for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::optional<ChannelOrder> OrderOf(const std::string& argument) {
  if (argument.size() > kLongestCommandArgument) return std::nullopt;
  const std::size_t equals = argument.find('=');
  if (equals != 1) return std::nullopt;
  const std::string letter = Lower(argument.substr(0, 1));
  const std::string value = Lower(argument.substr(2));
  if (letter != "a" && letter != "b") return std::nullopt;
  const Channel channel = letter == "a" ? Channel::A : Channel::B;
  if (value == "off") return ChannelOrder{channel, ChannelAction::Disconnect, 0};
  if (value == "on") return ChannelOrder{channel, ChannelAction::Reconnect, 0};
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '4') {
    return ChannelOrder{channel, ChannelAction::Route, value[0] - '0'};
  }
  return std::nullopt;
}

CommandLine Bad(const std::string& argument) {
  CommandLine line;
  line.kind = CommandLineKind::Bad;
  line.bad = argument.substr(0, kLongestCommandArgument);
  return line;
}

const char* LetterOf(Channel channel) { return channel == Channel::A ? "A" : "B"; }

// The packed answer: a mark in the lowest byte, the exit code and the
// connected flag in the next, then channel A's and channel B's codes.
constexpr std::uint32_t kReplyMark = 0xA5;

std::uint32_t CodeByte(std::int32_t code) {
  return IsKnownCode(code) ? static_cast<std::uint32_t>(code) : 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.size() == 1 && Lower(arguments[0]) == kStatus) {
    line.kind = CommandLineKind::Command;
    line.command.status = true;
    return line;
  }
  if (arguments.size() == 1 && IsPresetArgument(arguments[0])) {
    const std::string value = arguments[0].substr(std::string(kPreset).size());
    if (arguments[0].size() > kLongestPresetArgument || !IsValidName(value)) {
      return Bad(arguments[0]);
    }
    line.kind = CommandLineKind::Command;
    line.command.preset = value;
    return line;
  }
  bool anyForm = false;
  for (const std::string& argument : arguments) {
    anyForm = anyForm || argument.find('=') != std::string::npos;
  }
  if (!anyForm) return line;

  for (const std::string& argument : arguments) {
    const std::optional<ChannelOrder> order = OrderOf(argument);
    if (!order) return Bad(argument);
    for (const ChannelOrder& earlier : line.command.orders) {
      if (earlier.channel == order->channel) return Bad(argument);
    }
    if (line.command.orders.size() == kMostCommandArguments) return Bad(argument);
    line.command.orders.push_back(*order);
  }
  line.kind = CommandLineKind::Command;
  return line;
}

bool IsPresetArgument(const std::string& argument) {
  const std::size_t prefix = std::string(kPreset).size();
  return argument.size() > prefix && Lower(argument.substr(0, prefix)) == kPreset;
}

std::string CommandText(const SwitchCommand& command) {
  if (command.status) return kStatus;
  if (!command.preset.empty()) return kPreset + command.preset;
  std::string text;
  for (const ChannelOrder& order : command.orders) {
    if (!text.empty()) text += ' ';
    text += std::string(LetterOf(order.channel)) + "=";
    switch (order.action) {
      case ChannelAction::Route: text += std::to_string(order.input); break;
      case ChannelAction::Disconnect: text += "off"; break;
      case ChannelAction::Reconnect: text += "on"; break;
    }
  }
  return text;
}

std::string StatusLine(std::int32_t codeA, std::int32_t codeB, bool connected,
                       std::optional<int> preset) {
  return ChannelsText(codeA, codeB) + (connected ? " switch=connected" : " switch=missing") +
         (preset ? " preset=" + std::to_string(*preset) : std::string());
}

std::uint32_t PackReply(const HandOffReply& reply) {
  return kReplyMark | (static_cast<std::uint32_t>(reply.exit) << 8) |
         (reply.connected ? 0x8000u : 0u) | (CodeByte(reply.codeA) << 16) |
         (CodeByte(reply.codeB) << 24);
}

std::optional<HandOffReply> UnpackReply(std::uint32_t packed) {
  if ((packed & 0xFF) != kReplyMark) return std::nullopt;
  const std::uint32_t exit = (packed >> 8) & 0x7F;
  if (exit > static_cast<std::uint32_t>(ExitCode::NotConnected)) return std::nullopt;
  HandOffReply reply;
  reply.exit = static_cast<ExitCode>(exit);
  reply.connected = (packed & 0x8000u) != 0;
  reply.codeA = static_cast<std::int32_t>((packed >> 16) & 0xFF);
  reply.codeB = static_cast<std::int32_t>((packed >> 24) & 0xFF);
  return reply;
}

}  // namespace selvix
