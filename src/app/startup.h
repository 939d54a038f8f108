// The start-up sequence that runs while the main window is created, and the
// command-line modes.
#pragma once

#include <string>
#include <vector>

namespace selvix {

struct Program;

enum class Mode { Normal, Auto, Uninstall };

// The arguments after the program's name in the process's whole command
// line. Outside double quotes every character below the blank (blank, tab,
// carriage return, line feed and the other control characters) separates;
// double quotes group characters, blanks included, and are dropped.
std::vector<std::string> ArgumentsOf(const std::string& commandLine);

// Only a single, exact "auto" or "uninstal" selects its mode.
Mode ModeFromArguments(const std::vector<std::string>& arguments);

// Runs the start-up steps in their order. Ends the start-up early (a quit
// request, the window never shown) for a second copy, uninstall mode and a
// hand-off to the service tool. A registry failure escapes as an exception.
void StartUp(Program& program, Mode mode);

}  // namespace selvix
