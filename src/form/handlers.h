// The main window's event handlers. The window binds its pictures and menu
// items to these.
#pragma once

#include "ports/panel.h"

namespace selvix {

struct Program;

// A click on the button of input n (1-4) of a channel.
void InputClick(Program& program, Channel channel, int n);

// Disconnects the channel, or reconnects it when its item is checked.
void DisconnectToggle(Program& program, Channel channel);

inline void RozAClick(Program& program) { DisconnectToggle(program, Channel::A); }
inline void RozBClick(Program& program) { DisconnectToggle(program, Channel::B); }
void wygClick(Program& program);
void razemClick(Program& program);
void StartzWinClick(Program& program);
void StartzWinAutoClick(Program& program);
void ProgramEEPRMa1Click(Program& program);
// The close handler: saves the position and both codes. A registry failure
// escapes it, and the window then stays open.
void koniec(Program& program);

// The menu commands and their handlers.
struct MenuHandler {
  int command;
  void (*handler)(Program&);
};
extern const MenuHandler kMenuHandlers[7];

}  // namespace selvix
