// The icon in the notification area as the program describes it: its
// tooltip and its menu (each channel's four inputs as radio items, the
// disconnect toggles, "Pokaż okno", "Zakończ"), built afresh from the
// channels each time; Program::RunTrayCommand carries its commands out.
#pragma once

#include <string>
#include <vector>

namespace selvix {

class Switching;

// "A: Wejście 2, B: rozłączony".
std::string TrayTooltip(const Switching& switching);

enum TrayCommand : int {
  kTrayInputA = 401,       // + input 1-4
  kTrayInputB = 411,       // + input 1-4
  kTrayDisconnectA = 421,
  kTrayDisconnectB = 422,
  kTrayShowWindow = 431,
  kTrayExit = 432,
};

struct TrayMenuItem {
  int command;  // 0 for a channel's heading, a separator and a submenu
  std::string text;  // empty for a separator
  bool radio = false;
  bool checked = false;
  std::vector<TrayMenuItem> submenu = {};  // a submenu's items, shown under its text
};

std::vector<TrayMenuItem> TrayMenu(const Switching& switching);

}  // namespace selvix
