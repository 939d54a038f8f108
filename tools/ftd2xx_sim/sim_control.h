// The control thread: carries out the commands of the control file and of
// the window's buttons, and tells the process's windows of each pull and
// plug as Windows does. Started with the first driver call.
#pragma once

#include <string>

#include "control_command.h"

namespace sim {

// Carries out, at once and without telling any window, what the control
// file at `path` holds already; then starts the thread that follows it
// (every 100 ms) and the window's requests. Called once, by the first
// driver call.
void StartControl(const std::wstring& path);

// A command of the window's buttons, carried out by the control thread.
// Never waits.
void RequestFromWindow(const Command& command);

}  // namespace sim
