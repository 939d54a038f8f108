// The main menu's commands and the handlers they run.
#pragma once

namespace selvix {

struct Program;

struct MenuHandler {
  int command;
  void (*handler)(Program&);
};
extern const MenuHandler kMenuHandlers[9];

}  // namespace selvix
