// Uninstall mode: removes the service tool, the desktop shortcut, the
// settings key and the autostart value, then starts the driver uninstaller.
#pragma once

namespace selvix {

struct Program;

void RunUninstall(Program& program);

}  // namespace selvix
