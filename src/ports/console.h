// The standard output and error of a run from the command line, and the
// hand-off of a command to the copy of the program that already runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace selvix {

class Console {
 public:
  virtual ~Console() = default;
  // One line each, the line break added.
  virtual void Out(const std::string& line) = 0;
  virtual void Error(const std::string& line) = 0;
};

class HandOff {
 public:
  virtual ~HandOff() = default;
  // Gives the command's text to the running copy and waits for its answer
  // (app/command_line.h packs it); none when no running copy answered in
  // time, or the running copy takes no command from this run (another
  // user's, or this run below medium integrity: app/command_key.h).
  virtual std::optional<std::uint32_t> Send(const std::string& text) = 0;
};

}  // namespace selvix
