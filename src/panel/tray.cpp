#include "panel/tray.h"

#include "domain/channel_code.h"
#include "domain/texts.h"
#include "switching/switching.h"

namespace selvix {

namespace {

std::string StateText(std::int32_t code) {
  if (Disconnected(code) && IsInput(InputOf(code))) return texts::kTrayDisconnected;
  if (Connected(code) && IsInput(code)) return texts::kTrayInputNames[code];
  return texts::kTrayInvalid;
}

void AddChannel(std::vector<TrayMenuItem>& menu, const Switching& switching, Channel channel) {
  const std::int32_t lit = switching.Look(channel).lit;
  const bool a = channel == Channel::A;
  menu.push_back({0, a ? texts::kTrayChannelA : texts::kTrayChannelB});
  for (std::int32_t n = 1; n <= 4; ++n) {
    menu.push_back({(a ? kTrayInputA : kTrayInputB) + n - 1, texts::kTrayInputNames[n], true,
                    lit == n});
  }
  menu.push_back({a ? kTrayDisconnectA : kTrayDisconnectB, a ? texts::kMenuRozA : texts::kMenuRozB,
                  false, switching.ShownDisconnected(channel)});
  menu.push_back({0, ""});
}

}  // namespace

std::string TrayTooltip(const Switching& switching) {
  return "A: " + StateText(switching.Code(Channel::A)) +
         ", B: " + StateText(switching.Code(Channel::B));
}

std::vector<TrayMenuItem> TrayMenu(const Switching& switching) {
  std::vector<TrayMenuItem> menu;
  AddChannel(menu, switching, Channel::A);
  AddChannel(menu, switching, Channel::B);
  menu.push_back({kTrayShowWindow, texts::kTrayShowWindow});
  menu.push_back({kTrayExit, texts::kTrayExit});
  return menu;
}

}  // namespace selvix
