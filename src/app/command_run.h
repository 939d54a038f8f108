// A command from the command line that is not one, and the bound of a
// command handed over by another process. The runs of a command themselves
// are Program::RunCommand and Program::AnswerHandOff.
#pragma once

#include <cstddef>
#include <string>

#include "app/command_line.h"

namespace selvix {

class Console;

// A command line that looks like a command but is not one: the argument not
// understood and the usage, on standard error.
ExitCode RefuseCommand(const std::string& bad, Console& console);

// The longest command text a running copy takes from another process: a
// preset's recall, or any other command of at most kLongestOrdersText.
inline constexpr std::size_t kLongestOrdersText = 64;
inline constexpr std::size_t kLongestHandOffText = kLongestPresetArgument;

}  // namespace selvix
