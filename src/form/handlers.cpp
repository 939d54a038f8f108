#include "form/handlers.h"

#include "domain/channel_code.h"
#include "domain/texts.h"
#include "form/program.h"
#include "settings/hotkeys.h"

namespace selvix {

void InputClick(Program& program, Channel channel, std::int32_t n) {
  program.switching.Click(channel, n);
}

void DisconnectToggle(Program& program, Channel channel) {
  program.switching.ToggleDisconnect(channel, Origin::Window);
}

bool DeviceChanged(Program& program) {
  const bool retry = program.switching.CheckSwitch();
  // The switch may have gone or come back: remote clients hear of it.
  program.remote.LinkChecked();
  return retry;
}

void Resumed(Program& program) { program.switching.RemindSwitch(); }

void HotkeyPressed(Program& program, int id) {
  const HotkeyAction* action = HotkeyActionOf(id);
  if (!action) return;
  Switching& switching = program.switching;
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
  }
}

void SkrotyClick(Program& program) { program.application.EditHotkeys(); }
void ZasobnikClick(Program& program) { program.tray.Toggle(); }

void RozAClick(Program& program) { DisconnectToggle(program, Channel::A); }
void RozBClick(Program& program) { DisconnectToggle(program, Channel::B); }
void wygClick(Program& program) { program.settings.ToggleOption(Option::Blanking); }
void razemClick(Program& program) { program.settings.ToggleOption(Option::Together); }
void StartzWinClick(Program& program) {
  program.autostart.ToggleAutostart(AutostartForm::Plain);
}
void StartzWinAutoClick(Program& program) {
  program.autostart.ToggleAutostart(AutostartForm::Automatic);
}
void RenameInputClick(Program& program, std::int32_t n) {
  if (!IsInput(n)) return;
  std::string prompt = texts::kRenamePrompt;
  prompt.replace(prompt.find("%s"), 2, std::to_string(n));
  const std::optional<std::string> name =
      program.dialogs.AskName(texts::kRenameTitle, prompt, program.names.OwnInputName(n));
  if (name) program.remote.RenameInput(n, *name);
}

void RemoteControlClick(Program& program) { program.remote.EditSettings(program.dialogs); }
void koniec(Program& program) {
  program.switching.Settle();
  program.settings.SaveSettings();
}

}  // namespace selvix
