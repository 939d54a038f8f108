/*
 * Describes the tray icon's tooltip and menu from the current codes and looks, and carries out the
 * switching commands chosen there. TrayMenu gives out command numbers that RunTrayCommand maps
 * back to a channel and input, so both must use the same arithmetic.
 */
#include "form/tray.h"

#include "domain/channel_code.h"
#include "domain/texts.h"
#include "form/handlers.h"
#include "form/program.h"

namespace selvix {

namespace {

std::string StateText(std::int32_t code) {
  if (Disconnected(code) && IsInput(InputOf(code))) return texts::kTrayDisconnected;
  // IsInput keeps the index within 1-4, clear of the table's null entry and its end.
  if (Connected(code) && IsInput(code)) return texts::kTrayInputNames[code];
  return texts::kTrayInvalid;
}

void AddChannel(std::vector<TrayMenuItem>& menu, const Program& program, Channel channel) {
  const std::int32_t code = program.switching.Code(channel);
  const bool a = channel == Channel::A;
  menu.push_back({0, a ? texts::kTrayChannelA : texts::kTrayChannelB});
  for (std::int32_t n = 1; n <= 4; ++n) {
    // The base is input 1's command: B's input 3 is 411 + 3 - 1 = 413. A disconnected channel has
    // no input checked.
    menu.push_back({(a ? kTrayInputA : kTrayInputB) + n - 1, texts::kTrayInputNames[n], true,
                    Connected(code) && code == n});
  }
  // Checked by the look and not the code, as DisconnectToggle chooses its direction by the look
  // too.
  menu.push_back({a ? kTrayDisconnectA : kTrayDisconnectB, a ? texts::kMenuRozA : texts::kMenuRozB,
                  false, program.looks.ShownDisconnected(channel)});
  menu.push_back({0, ""});
}

}  // namespace

std::string TrayTooltip(const Switching& switching) {
  return "A: " + StateText(switching.Code(Channel::A)) +
         ", B: " + StateText(switching.Code(Channel::B));
}

std::vector<TrayMenuItem> TrayMenu(const Program& program) {
  std::vector<TrayMenuItem> menu;
  AddChannel(menu, program, Channel::A);
  AddChannel(menu, program, Channel::B);
  menu.push_back({kTrayShowWindow, texts::kTrayShowWindow});
  menu.push_back({kTrayExit, texts::kTrayExit});
  return menu;
}

bool RunTrayCommand(Program& program, int command) {
  if (command >= kTrayInputA && command < kTrayInputA + 4) {
    RouteInput(program, Channel::A, command - kTrayInputA + 1);
  } else if (command >= kTrayInputB && command < kTrayInputB + 4) {
    RouteInput(program, Channel::B, command - kTrayInputB + 1);
  } else if (command == kTrayDisconnectA) {
    DisconnectToggle(program, Channel::A);
  } else if (command == kTrayDisconnectB) {
    DisconnectToggle(program, Channel::B);
  } else {
    // Command 0 of headings and separators ends here as well.
    return false;
  }
  return true;
}

}  // namespace selvix
