// Start with Windows: one REG_SZ value in the machine-wide Run key, holding
// the quoted path of the program, followed by " auto" in the automatic form.
#pragma once

#include <string>

#include "ports/panel.h"

namespace selvix {

struct Program;

struct AutostartForm {
  CheckItem item;   // checked while this form is registered
  CheckItem other;  // the other form's item, unchecked when this one is turned on
  bool automatic;
  const char* writeFailed;
  const char* deleteFailed;
};

extern const AutostartForm kPlainAutostart;      // StartzWin
extern const AutostartForm kAutomaticAutostart;  // StartzWinAuto

std::string AutostartCommand(const std::string& executablePath, bool automatic);
// The automatic form is told by its last four characters being exactly "auto".
bool IsAutomaticForm(const std::string& data);

// Sets the two check marks from the registered value.
void ReadAutostartState(Program& program);
// Turns the form on (registering it, replacing the other) or off.
void ToggleAutostart(Program& program, const AutostartForm& form);

}  // namespace selvix
