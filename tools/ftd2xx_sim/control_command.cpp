/*
 * Turns lines of text into commands for a simulated device, carries them out and words the result.
 * TakeCompleteLines cuts incoming text into lines, ParseCommand reads one line into a Command or
 * an error, and Apply runs a Command on the Device and tells whether it arrived, was removed or
 * stayed. CommandText goes the other way, from a Command back to its line. No state is kept here
 * between calls; what lasts is in the Device.
 */
#include "control_command.h"

#include <utility>

namespace sim {

namespace {

const char kBlanks[] = " \t\r";

std::string Trim(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
}

ReadLine Error(const std::string& what) { return ReadLine{std::nullopt, what}; }

ReadLine Read(Command command) { return ReadLine{std::move(command), std::string()}; }

}  // namespace

ReadLine ParseCommand(const std::string& line) {
  const std::string text = Trim(line);
  // Blank lines and comments give neither a command nor an error, so callers must tell this third
  // result apart.
  if (text.empty() || text[0] == '#') return ReadLine{};
  const std::size_t blank = text.find_first_of(kBlanks);
  const std::string word = text.substr(0, blank);
  const std::string rest = blank == std::string::npos ? std::string() : Trim(text.substr(blank));

  if (word == "quiet") {
    // The rest is parsed as a command of its own. A second "quiet", "fail-next", an empty rest or
    // an unknown word all get the same error, replacing the inner one.
    ReadLine read = ParseCommand(rest);
    if (!read.command || read.command->kind == CommandKind::kFailNext || read.command->quiet) {
      return Error("quiet goes before pull or plug");
    }
    read.command->quiet = true;
    return read;
  }
  if (word == "pull") {
    if (!rest.empty()) return Error("pull takes nothing after it");
    return Read(Command{CommandKind::kPull, std::string(), std::nullopt});
  }
  if (word == "plug") return Read(Command{CommandKind::kPlug, rest, std::nullopt});
  if (word == "fail-next") {
    if (rest.empty()) return Read(Command{CommandKind::kFailNext, std::string(), std::nullopt});
    // Without a name the call stays unset, which means the next driver call of whatever kind.
    const std::optional<Call> call = CallNamed(rest);
    if (!call) return Error("unknown call \"" + rest + "\"");
    return Read(Command{CommandKind::kFailNext, std::string(), call});
  }
  return Error("unknown command \"" + word + "\"");
}

std::string CommandText(const Command& command) {
  if (command.quiet) {
    // Clearing the flag in a copy ends the recursion after one step.
    Command told = command;
    told.quiet = false;
    return "quiet " + CommandText(told);
  }
  switch (command.kind) {
    case CommandKind::kPull:
      return "pull";
    case CommandKind::kPlug:
      return command.description.empty() ? "plug" : "plug " + command.description;
    case CommandKind::kFailNext:
      return command.call ? std::string("fail-next ") + CallName(*command.call) : "fail-next";
  }
  return std::string();
}

// The quiet flag is not looked at here; acting on it is left to the caller.
Applied Apply(Device& device, const Command& command) {
  switch (command.kind) {
    case CommandKind::kPull:
      if (!device.Pull()) return Applied{"no change (already pulled out)", DeviceChange::kNone};
      return Applied{"pulled out", DeviceChange::kRemoved};
    case CommandKind::kPlug:
      if (!device.Plug(command.description)) {
        return Applied{"no change (already plugged in)", DeviceChange::kNone};
      }
      // The description is read back from the device, not taken from the command, where it may be
      // empty.
      return Applied{"plugged in as \"" + device.description() + "\"", DeviceChange::kArrived};
    case CommandKind::kFailNext:
      device.FailNext(command.call);
      return Applied{command.call ? std::string("the next ") + CallName(*command.call) + " fails"
                                  : "the next driver call fails",
                     DeviceChange::kNone};
  }
  return Applied{std::string(), DeviceChange::kNone};
}

// Returns how many characters were used, so the caller can keep an unfinished tail: "pull\r\nplu"
// appends "pull" and returns 6, leaving "plu".
std::size_t TakeCompleteLines(const std::string& text, std::vector<std::string>* lines) {
  std::size_t taken = 0;
  for (;;) {
    const std::size_t end = text.find('\n', taken);
    if (end == std::string::npos) return taken;
    std::string line = text.substr(taken, end - taken);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
    taken = end + 1;
  }
}

std::wstring ControlPathBeside(const std::wstring& log_path) {
  const std::size_t slash = log_path.find_last_of(L"\\/");
  const std::size_t name = slash == std::wstring::npos ? 0 : slash + 1;
  const std::size_t dot = log_path.find_last_of(L'.');
  // The dot must come after the first character of the file name. "a.b\log" has its dot in the
  // folder and becomes "a.b\log.control", ".log" becomes ".log.control", and "sim.log" becomes
  // "sim.control".
  const bool has_extension = dot != std::wstring::npos && dot > name;
  return (has_extension ? log_path.substr(0, dot) : log_path) + L".control";
}

}  // namespace sim
