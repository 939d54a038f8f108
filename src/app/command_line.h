// Switching from the command line: `A=2`, `A=2 B=4`, `B=off`, `B=on`
// (channel letters and off/on in either case), `preset=3` or `preset=Name`
// (settings/presets.h) and `status`, parsed into a
// checked command; the status line; the answer a running copy gives to a
// command handed over to it, packed into one 32-bit number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/vocabulary.h"
#include "settings/remote_settings.h"

namespace selvix {

// A checked command: the status asked for, a preset to recall, or one order
// per named channel, carried out in the order given.
struct SwitchCommand {
  bool status = false;
  std::string preset;  // the preset's number or valid name; empty for none
  std::vector<ChannelOrder> orders;
  bool operator==(const SwitchCommand&) const = default;
};

enum class CommandLineKind {
  NotACommand,  // no X=V form and not `status`: the modes and the window as before
  Command,
  Bad,  // looks like a command but is not one
};

struct CommandLine {
  CommandLineKind kind = CommandLineKind::NotACommand;
  SwitchCommand command;
  std::string bad;  // the argument not understood, for Bad
};

// The most arguments a command has (one per channel), and the longest
// argument read as part of one.
inline constexpr std::size_t kMostCommandArguments = 2;
inline constexpr std::size_t kLongestCommandArgument = 16;
// The longest preset argument: `preset=` and a name of kMaxNameChars
// characters of four bytes each.
inline constexpr std::size_t kLongestPresetArgument = 7 + 4 * kMaxNameChars;

// Any argument holding '=' makes the whole line a command, each argument of
// which must then be one order, at most one per channel. `status` is a
// command only as the single argument, and so is a preset's recall.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The argument is a preset's recall, `preset=` in either case and a value.
bool IsPresetArgument(const std::string& argument);

// The command as its arguments: "A=2 B=off", "status".
std::string CommandText(const SwitchCommand& command);

// "A=2 B=off:4 switch=connected", and " preset=3" when a preset matches; a
// code the program does not make itself shows as "invalid".
std::string StatusLine(std::int32_t codeA, std::int32_t codeB, bool connected,
                       std::optional<int> preset = std::nullopt);

enum class ExitCode : std::uint8_t {
  Done = 0,
  BadCommand = 1,
  NotConnected = 2,  // the state is changed and stored all the same
  NoAnswer = 3,      // the running copy did not answer
};

// What the running copy answers: its exit code, both codes and whether the
// switch is connected.
struct HandOffReply {
  ExitCode exit = ExitCode::Done;
  std::int32_t codeA = 0;  // a code the program makes itself, else 0
  std::int32_t codeB = 0;
  bool connected = false;
  bool operator==(const HandOffReply&) const = default;
};

std::uint32_t PackReply(const HandOffReply& reply);
// None for a number that is no answer of the program (0 for one: a message
// not handled, or a send that failed).
std::optional<HandOffReply> UnpackReply(std::uint32_t packed);

}  // namespace selvix
