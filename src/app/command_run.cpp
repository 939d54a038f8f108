#include "app/command_run.h"

#include <exception>
#include <optional>

#include "app/instance_guard.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "app/program.h"
#include "ports/console.h"
#include "settings/registry_access.h"

namespace selvix {

namespace {

// The arguments of a handed-over text: words split at blanks; a preset's
// recall is one argument, as its name may hold blanks.
std::vector<std::string> WordsOf(const std::string& text) {
  if (IsPresetArgument(text)) return {text};
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The status line names the preset that matches, as this user's presets
// count now.
ExitCode Report(const SwitchCommand& command, const HandOffReply& reply, Console& console,
                PresetStore& presets) {
  if (command.status) {
    presets.Load();
    console.Out(StatusLine(reply.codeA, reply.codeB, reply.connected,
                           presets.Matching(reply.codeA, reply.codeB)));
  }
  if (reply.exit == ExitCode::NotConnected) console.Error(texts::kCommandNotConnected);
  if (reply.exit == ExitCode::BadCommand) console.Error(texts::kCommandUsage);
  return reply.exit;
}

ExitCode HandOver(const SwitchCommand& command, Console& console, HandOff& handOff,
                  PresetStore& presets) {
  const std::optional<std::uint32_t> packed = handOff.Send(CommandText(command));
  const std::optional<HandOffReply> reply = packed ? UnpackReply(*packed) : std::nullopt;
  if (!reply) {
    console.Error(texts::kCommandNoAnswer);
    return ExitCode::NoAnswer;
  }
  return Report(command, *reply, console, presets);
}

// A channel's stored code as a start loads it: 1 when none is stored. A value
// of the wrong type escapes as RegistryError.
std::int32_t StoredCode(RegistryAccess& settings, const char* name) {
  return settings.ValueExists(name) ? settings.ReadInteger(name) : 1;
}

}  // namespace

HandOffReply Program::ReplyOf(ExitCode exit) const {
  return {exit, switching.Code(Channel::A), switching.Code(Channel::B), link.DeviceReady()};
}

// The status of a run alone, which changes nothing: the stored codes, read
// only (none stored, or no settings key, reads as a first start would store
// them), and whether the switch answers to being opened; nothing is sent.
HandOffReply Program::StoredStatus() {
  RegistryAccess stored(registry, RegistryRoot::CurrentUser);
  std::int32_t codeA = 1;
  std::int32_t codeB = 1;
  if (stored.OpenKeyToRead(names::kSettingsKey)) {
    codeA = StoredCode(stored, names::kValueStanA);
    codeB = StoredCode(stored, names::kValueStanB);
  }
  const bool connected = link.Answers();
  return {connected ? ExitCode::Done : ExitCode::NotConnected, codeA, codeB, connected};
}

// A change by a run alone, as an auto start does it: the switch opened
// (silently), the settings loaded and the stored state sent, the orders
// carried out and both codes stored.
HandOffReply Program::ChangeAlone(const SwitchCommand& command) {
  const std::optional<std::vector<ChannelOrder>> orders = CommandOrders(command);
  if (!orders) return {ExitCode::BadCommand, 0, 0, false};
  link.Reopen();
  settings.LoadSettings();
  // Alone, with nothing else to serve: its pause is waited for.
  const Switching::BlockingPauses atOnce(switching);
  switching.Carry(*orders, Origin::Elsewhere);
  if (!orders->empty()) settings.SaveCodes();
  return ReplyOf(link.DeviceReady() ? ExitCode::Done : ExitCode::NotConnected);
}

std::optional<std::vector<ChannelOrder>> Program::CommandOrders(const SwitchCommand& command) {
  if (command.preset.empty()) return command.orders;
  presets.Load();
  const std::optional<int> slot = presets.Find(command.preset);
  if (!slot) return std::nullopt;
  const std::array<ChannelOrder, 2> orders = OrdersOf(*presets.At(*slot));
  return std::vector<ChannelOrder>(orders.begin(), orders.end());
}

ExitCode Program::RunCommand(const SwitchCommand& command, Console& console, HandOff& handOff) {
  switch (ClaimInstance(system, Claimant::Command)) {
    case Claim::Busy:
      console.Error(texts::kCommandNoAnswer);
      return ExitCode::NoAnswer;
    case Claim::AnotherCopy: return HandOver(command, console, handOff, presets);
    case Claim::First: break;
  }
  std::optional<HandOffReply> reply;
  std::string failure;
  try {
    reply = command.status ? StoredStatus() : ChangeAlone(command);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // The driver's opens are exclusive: the switch is let go of before the
  // next run, waiting for this one, may open it.
  if (link.HandleOpen()) link.CloseSwitchLink();
  EndLoneRun(system);
  if (!reply) {
    console.Error(failure);
    return ExitCode::BadCommand;
  }
  return Report(command, *reply, console, presets);
}

ExitCode RefuseCommand(const std::string& bad, Console& console) {
  console.Error(texts::kCommandBad + bad);
  console.Error(texts::kCommandUsage);
  return ExitCode::BadCommand;
}

std::uint32_t Program::AnswerHandOff(const std::string& text) {
  const std::size_t longest = IsPresetArgument(text) ? kLongestHandOffText : kLongestOrdersText;
  if (text.size() > longest) return PackReply(ReplyOf(ExitCode::BadCommand));
  const CommandLine line = ParseCommandLine(WordsOf(text));
  if (line.kind != CommandLineKind::Command) return PackReply(ReplyOf(ExitCode::BadCommand));
  const std::optional<std::vector<ChannelOrder>> orders = CommandOrders(line.command);
  if (!orders) return PackReply(ReplyOf(ExitCode::BadCommand));
  switching.Carry(*orders, Origin::Elsewhere);
  return PackReply(ReplyOf(link.DeviceReady() ? ExitCode::Done : ExitCode::NotConnected));
}

}  // namespace selvix
