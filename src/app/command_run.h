// A command from the command line carried out: by the copy of the program
// that already runs, when one does, else by this run itself, without a
// window and without a box.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line.h"

namespace selvix {

class Console;
class HandOff;
struct Program;

// The orders as one change: one order as a click on the input or the
// disconnect item would do it, orders for both channels together.
void CarryOut(Program& program, const SwitchCommand& command);

// The run of a checked command. With another copy running (its window, auto
// or uninstall mode), the command goes to it and this run reports its
// answer. A command run that works alone is waited for (app/instance_guard.h),
// then this run works alone too. Alone, a change is made as an auto start
// does it: the switch opened (silently), the settings loaded and the stored
// state sent, the orders carried out, the codes stored; `status` reads the
// stored codes and opens the switch only to learn whether it is there,
// sending and storing nothing. The switch is closed before the run lets go.
// The status line goes to standard output; the switch's absence and failures
// to standard error.
ExitCode RunCommand(Program& program, const SwitchCommand& command, Console& console,
                    HandOff& handOff);

// A command line that looks like a command but is not one: the argument not
// understood and the usage, on standard error.
ExitCode RefuseCommand(const std::string& bad, Console& console);

// The running copy's side: the handed-over text parsed anew (it comes from
// another process), carried out, and answered.
inline constexpr std::size_t kLongestHandOffText = 64;
std::uint32_t AnswerHandOff(Program& program, const std::string& text);

}  // namespace selvix
