// The command-line modes; the start-up sequence itself is Program::StartUp.
#pragma once

#include <string>
#include <vector>

namespace selvix {

enum class Mode { Normal, Auto, Uninstall };

// The arguments after the program's name in the process's whole command
// line. Outside double quotes every character below the blank (blank, tab,
// carriage return, line feed and the other control characters) separates;
// double quotes group characters, blanks included, and are dropped.
std::vector<std::string> ArgumentsOf(const std::string& commandLine);

// Only a single, exact "auto" or "uninstal" selects its mode.
Mode ModeFromArguments(const std::vector<std::string>& arguments);

}  // namespace selvix
