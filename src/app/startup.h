// The start-up sequence that runs while the main window is created, and the
// command-line modes.
#pragma once

#include <string>
#include <vector>

namespace selvix {

struct Program;

enum class Mode { Normal, Auto, Uninstall };

// `arguments` are those after the program's name, as the C run time splits
// them. Only a single, exact "auto" or "uninstal" selects its mode.
Mode ModeFromArguments(const std::vector<std::string>& arguments);

// Runs the start-up steps in their order. Ends the start-up early (a quit
// request, the window never shown) for a second copy, uninstall mode and a
// hand-off to the service tool. A registry failure escapes as an exception.
void StartUp(Program& program, Mode mode);

}  // namespace selvix
