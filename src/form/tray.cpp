/*
 * Builds the tray tooltip and menu from the channels' current codes, and turns a chosen menu id
 * back into a switching call. Nothing is kept between calls, so the texts and marks show the state
 * at the moment they are built. The ids handed out while building the menu are decoded again when
 * a command runs, so the two sides must change together.
 */
#include "form/tray.h"

#include "domain/channel_code.h"
#include "domain/texts.h"
#include "form/program.h"

namespace selvix {

namespace {

std::string StateText(std::int32_t code) {
  if (Disconnected(code) && IsInput(InputOf(code))) return texts::kTrayDisconnected;
  // The range check must come before the lookup, because the code itself is the index into the
  // names.
  if (Connected(code) && IsInput(code)) return texts::kTrayInputNames[code];
  return texts::kTrayInvalid;
}

void AddChannel(std::vector<TrayMenuItem>& menu, const Program& program, Channel channel) {
  const std::int32_t code = program.switching.Code(channel);
  const bool a = channel == Channel::A;
  menu.push_back({0, a ? texts::kTrayChannelA : texts::kTrayChannelB});
  for (std::int32_t n = 1; n <= 4; ++n) {
    // Ids count up from the channel's base, so input 3 gets base + 2. The last value needs a
    // connected code, so a disconnected channel marks none of the four.
    menu.push_back({(a ? kTrayInputA : kTrayInputB) + n - 1, texts::kTrayInputNames[n], true,
                    Connected(code) && code == n});
  }
  menu.push_back({a ? kTrayDisconnectA : kTrayDisconnectB, a ? texts::kMenuRozA : texts::kMenuRozB,
                  false, program.switching.ShownDisconnected(channel)});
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
  Switching& switching = program.switching;
  if (command >= kTrayInputA && command < kTrayInputA + 4) {
    // Reverses the menu's numbering: base + 2 becomes input 3.
    switching.Route(Channel::A, command - kTrayInputA + 1, Origin::Elsewhere);
  } else if (command >= kTrayInputB && command < kTrayInputB + 4) {
    switching.Route(Channel::B, command - kTrayInputB + 1, Origin::Elsewhere);
  } else if (command == kTrayDisconnectA) {
    switching.ToggleDisconnect(Channel::A, Origin::Elsewhere);
  } else if (command == kTrayDisconnectB) {
    switching.ToggleDisconnect(Channel::B, Origin::Elsewhere);
  } else {
    // The show-window and exit entries have no branch here; the caller has to act on them.
    return false;
  }
  return true;
}

}  // namespace selvix
