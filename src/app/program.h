// The program: the platform's services and the parts that own its state (the
// link, the channels, the panel's looks, the settings, the autostart, the
// names, the router server), and what the shell asks of it: the runs (the
// start-up, a command from the command line, a command handed over), the
// window's handlers under the names its description gives them, and the
// views the shell's windows draw. One Program lives for the whole run; its
// parts are its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/command_run.h"
#include "app/service_tool.h"
#include "app/startup.h"
#include "panel/tray.h"
#include "link/switch_link.h"
#include "panel/panel_looks.h"
#include "ports/announcer.h"
#include "ports/clock.h"
#include "ports/console.h"
#include "ports/dialogs.h"
#include "ports/driver.h"
#include "ports/network.h"
#include "ports/panel.h"
#include "ports/registry.h"
#include "ports/system.h"
#include "ports/timer.h"
#include "remote/router_server.h"
#include "settings/autostart.h"
#include "settings/presets.h"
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
  Clock& clock;
  PauseTimer& timer;
  Announcer& announcer;
};

class Program {
 public:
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
        presets(platform.registry),
        remote(platform.network, platform.announcer, platform.clock, platform.system, switching,
               link, names),
        remoteControl(platform.registry, platform.system, remote),
        serviceTool(platform.system, platform.dialogs, link, platform.application) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // ---- The runs (app/startup.cpp, app/command_run.cpp) ----

  // Runs the start-up steps in their order. Ends the start-up early (a quit
  // request, the window never shown) for a second copy, uninstall mode and a
  // hand-off to the service tool. A registry failure escapes as an exception.
  void StartUp(Mode mode);

  // The run of a checked command. With another copy running (its window,
  // auto or uninstall mode), the command goes to it and this run reports its
  // answer. A command run that works alone is waited for
  // (app/instance_guard.h), then this run works alone too. Alone, a change is
  // made as an auto start does it: the switch opened (silently), the
  // settings loaded and the stored state sent, the orders carried out, the
  // codes stored; `status` reads the stored codes and opens the switch only
  // to learn whether it is there, sending and storing nothing. The switch is
  // closed before the run lets go. The status line goes to standard output;
  // the switch's absence and failures to standard error.
  ExitCode RunCommand(const SwitchCommand& command, Console& console, HandOff& handOff);

  // The running copy's side: the handed-over text parsed anew (it comes from
  // another process), carried out, and answered.
  std::uint32_t AnswerHandOff(const std::string& text);

  // ---- The window's handlers (app/handlers.cpp); each runs to its end, a
  // registry failure escaping it ----

  // A click on the button of input n (1-4) of a channel: the one family of
  // the eight input handlers (Image12Click ... Image17Click).
  void InputClick(Channel channel, std::int32_t n);
  // Disconnects the channel, or reconnects it when it shows disconnected.
  void DisconnectToggle(Channel channel);
  // A menu item chosen: its handler, by the item's command; false for a
  // command that is no item's.
  bool MenuCommand(int command);
  void RozAClick();
  void RozBClick();
  void wygClick();
  void razemClick();
  void StartzWinClick();
  void StartzWinAutoClick();
  // Ustawienia → "Skróty klawiszowe…": the dialog of the hotkeys.
  void SkrotyClick();
  // Ustawienia → "Ikona w zasobniku": the icon shown or removed, the choice
  // stored at once.
  void ZasobnikClick();
  // "Sterowanie zdalne…": the router-control server's dialog.
  void RemoteControlClick();
  // "Presety" → a preset (1-8): recalled as one change of both channels.
  void RecallPreset(int slot, Origin origin);
  // "Zapisz jako preset…" (the window's menu or the icon's): the presets'
  // dialog, in which the user chooses the slot and types the name; both
  // channels stored there as they stand at its OK. A slot fixed by policy is
  // never changed: greyed in the dialog, refused if asked for all the same,
  // and with every slot fixed a box says so in place of the dialog.
  void SavePresetClick();
  // "Usuń preset…": the same dialog of the defined presets; the one chosen
  // is emptied. A box in its place when none may be removed.
  void RemovePresetClick();
  // The "MProg" item: closes a ready link, starts the tool and ends the
  // program; with the tool missing, or not started, the program goes on
  // with the link down. The controller is the tool's from then on: the link
  // is never opened again.
  void ProgramEEPRMa1Click();
  // "Zmień nazwę…" on input n's context menu (1-4): asks for the input's
  // name, the same on both channels, and stores it; the window and remote
  // clients show it. A name too long or with control characters is not
  // taken.
  void RenameInputClick(std::int32_t n);
  // The close handler: the change under way finished at once, then the
  // position and both codes saved. A registry failure escapes it, and the
  // window then stays open.
  void koniec();
  // The session ends with the window open: the change under way finished at
  // once, the position and both codes saved without any box, the router's
  // announcement withdrawn.
  void SessionEnds();

  // ---- What Windows tells, and the other ways in ----

  // A device change (a device came or went, or any change of the device
  // tree): the switch checked (Switching::CheckSwitch), and remote clients
  // told when it came or went. True when one more try a little later is
  // worth it.
  bool DeviceChanged();
  // Windows has resumed from sleep or hibernation (Switching::RemindSwitch).
  void Resumed();
  // A global hotkey pressed (its id, settings/hotkeys.h): its channel to its
  // input, the channel's disconnect toggled, or the channel to its next
  // input (4 wraps to 1, connecting it). Any other id does nothing.
  void HotkeyPressed(int id);
  // A command of the icon's menu (panel/tray.h): an input routed to its
  // channel as a command from outside the window is, a disconnect toggle
  // turned, a preset recalled, saved or removed (the dialogs the window's
  // menu opens). False for every other command (the window's own: showing
  // it, ending the program).
  bool RunTrayCommand(int command);
  // The pause of a change has run out.
  void PauseElapsed() { switching.PauseElapsed(); }
  // The system gave up the router's announcement after taking it: the
  // dialog says so from now on.
  void AnnouncementRefused() { remote.AnnouncementRefused(); }

  // ---- What the shell's windows draw and watch ----

  const Switching& Channels() const { return switching; }
  void WatchChannels(SwitchingObserver& observer) { switching.Attach(observer); }
  void UnwatchChannels(SwitchingObserver& observer) { switching.Detach(observer); }
  NameStore& Names() { return names; }
  TraySetting& Tray() { return tray; }
  // The icon's menu (panel/tray.h) with a "Presety" submenu of the same
  // items as the window's "Presety" menu.
  std::vector<TrayMenuItem> TrayMenu() const;
  std::vector<PresetMenuItem> PresetMenu() const {
    return selvix::PresetMenu(presets, switching.Code(Channel::A), switching.Code(Channel::B));
  }
  Dialogs& Boxes() { return dialogs; }
  Registry& Settings() { return registry; }

 protected:
  // The parts; the unit tests' rig reaches them to set up and read states.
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
  PresetStore presets;
  remote::RouterServer remote;
  RemoteControl remoteControl;  // listens only in the window form
  ServiceTool serviceTool;

 private:
  // The orders a command carries out as one change (Switching::Carry): its
  // own, or its preset's as this user's presets count now; none for a
  // preset that is not there.
  std::optional<std::vector<ChannelOrder>> CommandOrders(const SwitchCommand& command);
  // Ending the start-up: the quit request is queued, the show-main-window
  // flag stays clear, and the caller returns at once.
  void EndStartUp() { application.RequestTerminate(); }
  // The command run's two forms alone.
  HandOffReply StoredStatus();
  HandOffReply ChangeAlone(const SwitchCommand& command);
  HandOffReply ReplyOf(ExitCode exit) const;
  // The presets' dialog of `choice`, `take` storing each slot the core
  // does not refuse (false when the write failed); the box of `noChoice` in
  // its place when there is no choice.
  void RunPresetDialog(const std::optional<PresetChoice>& choice, const char* noChoice,
                       const std::function<bool(int, const std::string&)>& take);
  // A command of the "Presety" menu, the window's or the icon's; false for
  // any other.
  bool PresetMenuCommand(int command, Origin origin);
};

}  // namespace selvix
