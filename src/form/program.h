// The program as its main window's handlers and the start-up see it: the
// platform's services, and the parts that own the program's state (the link,
// the channels and options, the channel looks, the settings, the autostart).
// One Program lives for the whole run.
#pragma once

#include "link/switch_link.h"
#include "panel/panel_looks.h"
#include "ports/dialogs.h"
#include "ports/driver.h"
#include "ports/network.h"
#include "ports/panel.h"
#include "ports/registry.h"
#include "ports/system.h"
#include "ports/timer.h"
#include "remote/router_server.h"
#include "settings/autostart.h"
#include "settings/remote_settings.h"
#include "settings/settings_store.h"
#include "settings/tray_setting.h"
#include "switching/switching.h"

namespace selvix {

struct Platform {
  Registry& registry;
  Dialogs& dialogs;
  Driver& driver;
  System& system;
  Panel& panel;
  Application& application;
  Network& network;
  PauseTimer& timer;
};

struct Program {
  explicit Program(const Platform& platform)
      : registry(platform.registry),
        dialogs(platform.dialogs),
        system(platform.system),
        panel(platform.panel),
        application(platform.application),
        link(platform.driver, platform.dialogs),
        switching(link, platform.system, platform.dialogs, platform.timer),
        looks(switching, platform.panel),
        settings(platform.registry, platform.dialogs, switching, platform.panel),
        autostart(platform.registry, platform.dialogs, platform.system, platform.panel),
        keeper(settings),
        tray(platform.registry, platform.dialogs, platform.panel, platform.application),
        names(platform.registry),
        remote(platform.network, platform.registry, switching, link, names) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Registry& registry;
  Dialogs& dialogs;
  System& system;
  Panel& panel;
  Application& application;

  SwitchLink link;
  Switching switching;  // StanA, StanB, BlankingOn, TogetherOn, the looks
  ChannelLooks looks;   // the panel shows the channels as they are
  SettingsStore settings;
  Autostart autostart;
  CodesKeeper keeper;  // watches the channels once the start-up has loaded them
  TraySetting tray;
  NameStore names;
  remote::RouterServer remote;  // listens only in the window form
};

}  // namespace selvix
