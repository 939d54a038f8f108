// The program-wide state and the platform services every operation reaches
// through. One Program lives for the whole run.
#pragma once

#include <cstdint>

#include "link/switch_link.h"
#include "ports/dialogs.h"
#include "ports/driver.h"
#include "ports/panel.h"
#include "ports/registry.h"
#include "ports/system.h"

namespace selvix {

struct Platform {
  Registry& registry;
  Dialogs& dialogs;
  Driver& driver;
  System& system;
  Panel& panel;
  Application& application;
};

struct Program {
  explicit Program(const Platform& platform)
      : registry(platform.registry),
        dialogs(platform.dialogs),
        system(platform.system),
        panel(platform.panel),
        application(platform.application),
        link(platform.driver, platform.dialogs) {}

  Registry& registry;
  Dialogs& dialogs;
  System& system;
  Panel& panel;
  Application& application;

  SwitchLink link;

  // Channel state codes: 1-4 input n connected, 11-14 input n-10 disconnected.
  std::int32_t StanA = 1;
  std::int32_t StanB = 1;
  // Switching options, 0 or 1; every test compares with exactly 1.
  std::uint8_t BlankingOn = 0;
  std::uint8_t TogetherOn = 0;

  std::int32_t& Code(Channel channel) { return channel == Channel::A ? StanA : StanB; }
};

}  // namespace selvix
