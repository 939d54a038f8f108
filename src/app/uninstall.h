// Uninstall mode: removes the service tool, the desktop shortcut, the
// settings key and the autostart value, then starts the driver uninstaller.
#pragma once

namespace selvix {

class Dialogs;
class Registry;
class System;

void RunUninstall(System& system, Registry& registry, Dialogs& dialogs);

}  // namespace selvix
