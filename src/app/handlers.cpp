// The window's handlers, the menu's command table, and what Windows, the
// hotkeys and the icon's menu bring in.
#include "app/program.h"
#include "domain/channel_code.h"
#include "domain/texts.h"
#include "panel/layout.h"
#include "ports/messages.h"
#include "settings/hotkeys.h"
#include "settings/presets.h"

namespace selvix {

namespace {

// The main menu's commands and the handlers they run.
struct MenuHandler {
  int command;
  void (Program::*handler)();
};
constexpr MenuHandler kMenuHandlers[] = {
    {layout::kStartzWin, &Program::StartzWinClick},
    {layout::kStartzWinAuto, &Program::StartzWinAutoClick},
    {layout::kRozA, &Program::RozAClick},
    {layout::kRozB, &Program::RozBClick},
    {layout::kWyg, &Program::wygClick},
    {layout::kRazem, &Program::razemClick},
    {layout::kSkroty, &Program::SkrotyClick},
    {layout::kZasobnik, &Program::ZasobnikClick},
    {layout::kProgramEEPRMa1, &Program::ProgramEEPRMa1Click},
    {layout::kRemoteControl, &Program::RemoteControlClick},
};

}  // namespace

bool Program::MenuCommand(int command) {
  if (PresetMenuCommand(command, Origin::Window)) return true;
  for (const MenuHandler& entry : kMenuHandlers) {
    if (entry.command == command) {
      (this->*entry.handler)();
      return true;
    }
  }
  return false;
}

void Program::InputClick(Channel channel, std::int32_t n) { switching.Click(channel, n); }

void Program::DisconnectToggle(Channel channel) {
  switching.ToggleDisconnect(channel, Origin::Window);
}

void Program::RozAClick() { DisconnectToggle(Channel::A); }
void Program::RozBClick() { DisconnectToggle(Channel::B); }
void Program::wygClick() { settings.ToggleOption(Option::Blanking); }
void Program::razemClick() { settings.ToggleOption(Option::Together); }
void Program::StartzWinClick() { autostart.ToggleAutostart(AutostartForm::Plain); }
void Program::StartzWinAutoClick() { autostart.ToggleAutostart(AutostartForm::Automatic); }
void Program::SkrotyClick() { application.EditHotkeys(); }
void Program::ZasobnikClick() { tray.Toggle(); }
void Program::RemoteControlClick() { remoteControl.EditSettings(dialogs); }

void Program::ProgramEEPRMa1Click() {
  // A change under way ends first: the switch is never left blanked.
  switching.Settle();
  serviceTool.HandOverFromMenu();
}

void Program::RenameInputClick(std::int32_t n) {
  if (!IsInput(n)) return;
  const std::optional<std::string> name =
      dialogs.AskName(texts::kRenameTitle, texts::Filled(texts::kRenamePrompt, std::to_string(n)),
                      names.OwnInputName(n));
  if (name) remote.RenameInput(n, *name);
}

bool Program::PresetMenuCommand(int command, Origin origin) {
  if (command >= kPresetRecall && command < kPresetRecall + kPresetSlots) {
    RecallPreset(command - kPresetRecall + 1, origin);
  } else if (command == kPresetSave) {
    SavePresetClick();
  } else if (command == kPresetRemove) {
    RemovePresetClick();
  } else {
    return false;
  }
  return true;
}

void Program::RecallPreset(int slot, Origin origin) {
  if (const std::optional<Preset>& preset = presets.At(slot)) {
    switching.Carry(OrdersOf(*preset), origin);
  }
}

// Each OK of the dialog: the slot and the name checked here whatever the
// dialog let through, then taken; a failed write shows once it has closed
// (the preset holds for this run all the same).
void Program::RunPresetDialog(const std::optional<PresetChoice>& choice, const char* noChoice,
                              const std::function<bool(int, const std::string&)>& take) {
  if (!choice) {
    ShowMessage(dialogs, noChoice);
    return;
  }
  bool stored = true;
  dialogs.ChoosePreset(*choice, [this, &take, &stored](int slot, const std::string& name) {
    std::string refusal = RefusalOf(presets, slot, name);
    if (refusal.empty()) stored = take(slot, name);
    return refusal;
  });
  if (!stored) ShowMessage(dialogs, texts::kPresetStoreFailed);
}

// The state as it is at the OK (a hotkey or a client may have changed it
// while the dialog was open).
void Program::SavePresetClick() {
  RunPresetDialog(SaveChoice(presets, switching.Code(Channel::A), switching.Code(Channel::B)),
                  texts::kPresetAllFixed, [this](int slot, const std::string& name) {
                    return presets.Save(slot, Preset{name, {switching.Code(Channel::A),
                                                            switching.Code(Channel::B)}});
                  });
}

void Program::RemovePresetClick() {
  RunPresetDialog(RemoveChoice(presets, switching.Code(Channel::A), switching.Code(Channel::B)),
                  texts::kPresetNoneToRemove,
                  [this](int slot, const std::string&) { return presets.Remove(slot); });
}

void Program::koniec() {
  switching.Settle();
  settings.SaveSettings();
}

void Program::SessionEnds() {
  switching.Settle();
  remote.EndAnnouncement();
  settings.SaveSettingsAtSessionEnd();
}

bool Program::DeviceChanged() {
  const bool retry = switching.CheckSwitch();
  // The switch may have gone or come back: remote clients hear of it.
  remote.LinkChecked();
  return retry;
}

void Program::Resumed() { switching.RemindSwitch(); }

void Program::HotkeyPressed(int id) {
  const HotkeyAction* action = HotkeyActionOf(id);
  if (!action) return;
  const Channel channel = action->channel;
  switch (action->kind) {
    case HotkeyKind::Route:
      switching.Route(channel, action->input, Origin::Elsewhere);
      return;
    case HotkeyKind::Toggle:
      switching.ToggleDisconnect(channel, Origin::Elsewhere);
      return;
    case HotkeyKind::Next: {
      const std::int32_t input = InputOf(switching.Code(channel));
      switching.Route(channel, IsInput(input) ? input % 4 + 1 : 1, Origin::Elsewhere);
      return;
    }
    case HotkeyKind::Preset:
      RecallPreset(action->input, Origin::Elsewhere);
      return;
  }
}

std::vector<TrayMenuItem> Program::TrayMenu() const {
  std::vector<TrayMenuItem> menu = selvix::TrayMenu(switching);
  TrayMenuItem presetsItem{0, texts::kMenuPresets};
  for (const PresetMenuItem& item : PresetMenu()) {
    presetsItem.submenu.push_back({item.command, item.text, false, item.checked});
  }
  // Before "Pokaż okno" and "Zakończ".
  menu.insert(menu.end() - 2, {presetsItem, {0, ""}});
  return menu;
}

bool Program::RunTrayCommand(int command) {
  if (PresetMenuCommand(command, Origin::Elsewhere)) return true;
  if (command >= kTrayInputA && command < kTrayInputA + 4) {
    switching.Route(Channel::A, command - kTrayInputA + 1, Origin::Elsewhere);
  } else if (command >= kTrayInputB && command < kTrayInputB + 4) {
    switching.Route(Channel::B, command - kTrayInputB + 1, Origin::Elsewhere);
  } else if (command == kTrayDisconnectA) {
    switching.ToggleDisconnect(Channel::A, Origin::Elsewhere);
  } else if (command == kTrayDisconnectB) {
    switching.ToggleDisconnect(Channel::B, Origin::Elsewhere);
  } else {
    return false;
  }
  return true;
}

}  // namespace selvix
