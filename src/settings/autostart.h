// Start with Windows: one REG_SZ value in the machine-wide Run key, holding
// the quoted path of the program, followed by " auto" in the automatic form.
// Windows may keep a registered entry from starting (the user turned it off in
// Task Manager or Settings): it then marks it under StartupApproved, and the
// entry counts as not registered until turning a form on removes the mark.
// The two "Start" menu items show which form is registered as far as the
// program knows: read at start-up, changed by each click even when the
// registry cannot be changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ports/registry.h"
#include "ports/system.h"

namespace selvix {

class Dialogs;
class Panel;
class Registry;
class System;

enum class AutostartForm { Plain, Automatic };  // StartzWin, StartzWinAuto

std::string AutostartCommand(const std::string& executablePath, AutostartForm form);
// The automatic form is told by its last four characters being exactly "auto".
bool IsAutomaticForm(const std::string& data);

// Where Windows marks the entries of the Run key the program writes to: the
// subkey of StartupApproved and the registry view it is read in.
struct StartupApproval {
  std::string path;
  RegistryView view;
};
StartupApproval StartupApprovalOf(bool underWow64);
// A mark turns the entry off when it is binary data whose first byte is odd;
// a missing mark, or one that cannot be read, leaves it on.
bool MarksDisabled(const std::optional<std::vector<std::uint8_t>>& data);
// The start with Windows runs the program at every user's log-on, so it is
// registered only for a copy that no ordinary user may change: one below
// Program Files, or one whose folder and file only administrators may change
// (owned by them, and no one else given a right to change them).
bool MayStartWithWindows(const ProgramPlace& place);

class Autostart {
 public:
  Autostart(Registry& registry, Dialogs& dialogs, System& system, Panel& panel)
      : registry_(registry), dialogs_(dialogs), system_(system), panel_(panel) {}

  // Marks the form that the Run key holds, and only that one; neither when
  // Windows has the entry turned off.
  void ReadAutostartState();
  // Turns the form on (registering it, replacing the other, and removing a
  // mark by which Windows turned the entry off) or off (the mark stays). A
  // copy that may not start with Windows says so and changes nothing.
  void ToggleAutostart(AutostartForm form);

  bool Marked(AutostartForm form) const { return marked_[static_cast<std::size_t>(form)]; }
  // Sets the form's menu item.
  void Mark(AutostartForm form, bool marked);

 private:
  bool DisabledByWindows(const StartupApproval& approval);
  // True when the entry is left without a mark that turns it off.
  bool ClearDisabledMark();

  Registry& registry_;
  Dialogs& dialogs_;
  System& system_;
  Panel& panel_;
  std::array<bool, 2> marked_{};  // by AutostartForm
};

}  // namespace selvix
