// The simulator's commands, as tests write them into its control file (one a
// line) and as the window's buttons give them, and what each does to the
// device. Plain C++, no <windows.h>.
//
//   pull                   pull the USB cable out
//   plug [DESCRIPTION]     plug it back in (answering to DESCRIPTION from now
//                          on, when given)
//   fail-next [FT_CALL]    the next driver call (of that name, when given)
//                          fails with FT_IO_ERROR
//   quiet pull|plug ...    the same pull or plug, without telling any window:
//                          a switch whose power went while Windows slept
//
// Blank lines and lines starting with '#' say nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "sim_device.h"

namespace sim {

enum class CommandKind { kPull, kPlug, kFailNext };

struct Command {
  CommandKind kind;
  std::string description;  // plug: the new description, or empty
  std::optional<Call> call;  // fail-next: the call, or any
  bool quiet = false;        // pull, plug: no window is told
};

// One line read: a command, or an error (what was not understood), or
// neither (a blank or comment line).
struct ReadLine {
  std::optional<Command> command;
  std::string error;
};

ReadLine ParseCommand(const std::string& line);

// The command as a line of the control file ("plug USB <-> Serial").
std::string CommandText(const Command& command);

// What a pull or a plug did to the device, to be told to the windows.
enum class DeviceChange { kNone, kRemoved, kArrived };

struct Applied {
  std::string outcome;  // for the log, e.g. "pulled out"
  DeviceChange change;
};

Applied Apply(Device& device, const Command& command);

// Splits the complete lines (each ended by a line break) off the front of
// `text`, without their line breaks or a '\r' before them, onto `lines`.
// Returns how many bytes of `text` they took; a last line still being
// written is left for later.
std::size_t TakeCompleteLines(const std::string& text, std::vector<std::string>* lines);

// The control file that goes with the log at `log_path`: the same folder and
// name with the extension ".control" in place of the log's own
// ("...\switch.log" -> "...\switch.control").
std::wstring ControlPathBeside(const std::wstring& log_path);

}  // namespace sim
