#include "app/command_run.h"

#include <exception>
#include <optional>

#include "app/instance_guard.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "form/program.h"
#include "ports/console.h"

namespace selvix {

namespace {

// The arguments of a handed-over text: words split at blanks.
std::vector<std::string> WordsOf(const std::string& text) {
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

HandOffReply ReplyOf(const Program& program, ExitCode exit) {
  return {exit, program.switching.Code(Channel::A), program.switching.Code(Channel::B),
          program.link.DeviceReady()};
}

ExitCode Report(const SwitchCommand& command, const HandOffReply& reply, Console& console) {
  if (command.status) console.Out(StatusLine(reply.codeA, reply.codeB, reply.connected));
  if (reply.exit == ExitCode::NotConnected) console.Error(texts::kCommandNotConnected);
  if (reply.exit == ExitCode::BadCommand) console.Error(texts::kCommandUsage);
  return reply.exit;
}

}  // namespace

void CarryOut(Program& program, const SwitchCommand& command) {
  program.switching.Carry(command.orders, Origin::Elsewhere);
}

ExitCode RunCommand(Program& program, const SwitchCommand& command, Console& console,
                    HandOff& handOff) {
  if (AnotherCopyRuns(program.system.CreateInstanceMutex(names::kInstanceMutexName))) {
    const std::optional<std::uint32_t> packed = handOff.Send(CommandText(command));
    const std::optional<HandOffReply> reply = packed ? UnpackReply(*packed) : std::nullopt;
    if (!reply) {
      console.Error(texts::kCommandNoAnswer);
      return ExitCode::NoAnswer;
    }
    return Report(command, *reply, console);
  }
  try {
    program.link.Reopen();
    program.settings.LoadSettings();
    // Alone, with nothing else to serve: its pause is waited for.
    const Switching::BlockingPauses atOnce(program.switching);
    CarryOut(program, command);
    if (!command.orders.empty()) program.settings.SaveCodes();
  } catch (const std::exception& failure) {
    console.Error(failure.what());
    return ExitCode::BadCommand;
  }
  const bool connected = program.link.DeviceReady();
  return Report(command, ReplyOf(program, connected ? ExitCode::Done : ExitCode::NotConnected),
                console);
}

ExitCode RefuseCommand(const std::string& bad, Console& console) {
  console.Error(texts::kCommandBad + bad);
  console.Error(texts::kCommandUsage);
  return ExitCode::BadCommand;
}

std::uint32_t AnswerHandOff(Program& program, const std::string& text) {
  if (text.size() > kLongestHandOffText) return PackReply(ReplyOf(program, ExitCode::BadCommand));
  const CommandLine line = ParseCommandLine(WordsOf(text));
  if (line.kind != CommandLineKind::Command) {
    return PackReply(ReplyOf(program, ExitCode::BadCommand));
  }
  CarryOut(program, line.command);
  return PackReply(ReplyOf(
      program, program.link.DeviceReady() ? ExitCode::Done : ExitCode::NotConnected));
}

}  // namespace selvix
