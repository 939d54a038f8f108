// Start with Windows: one REG_SZ value in the machine-wide Run key, holding
// the quoted path of the program, followed by " auto" in the automatic form.
// The two "Start" menu items show which form is registered as far as the
// program knows: read at start-up, changed by each click even when the
// registry cannot be changed.
#pragma once

#include <array>
#include <string>

namespace selvix {

class Dialogs;
class Panel;
class Registry;
class System;

enum class AutostartForm { Plain, Automatic };  // StartzWin, StartzWinAuto

std::string AutostartCommand(const std::string& executablePath, AutostartForm form);
// The automatic form is told by its last four characters being exactly "auto".
bool IsAutomaticForm(const std::string& data);

class Autostart {
 public:
  Autostart(Registry& registry, Dialogs& dialogs, System& system, Panel& panel)
      : registry_(registry), dialogs_(dialogs), system_(system), panel_(panel) {}

  // Marks the form that the Run key holds, and only that one.
  void ReadAutostartState();
  // Turns the form on (registering it, replacing the other) or off.
  void ToggleAutostart(AutostartForm form);

  bool Marked(AutostartForm form) const { return marked_[static_cast<std::size_t>(form)]; }
  // Sets the form's menu item.
  void Mark(AutostartForm form, bool marked);

 private:
  Registry& registry_;
  Dialogs& dialogs_;
  System& system_;
  Panel& panel_;
  std::array<bool, 2> marked_{};  // by AutostartForm
};

}  // namespace selvix
