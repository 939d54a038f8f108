#include "form/handlers.h"

#include "domain/channel_code.h"
#include "form/program.h"
#include "link/control_byte.h"
#include "settings/hotkeys.h"

namespace selvix {

void InputClick(Program& program, Channel channel, std::int32_t n) {
  Switching& switching = program.switching;
  ChannelLooks& looks = program.looks;
  if (!Connected(switching.Code(channel))) {
    looks.ShowTopPicture(channel, n, true);
    return;
  }
  looks.LightInput(channel, n);
  if (switching.IsOn(Option::Together)) {
    const Channel other = Other(channel);
    looks.LightInput(other, Connected(switching.Code(other)) ? n : 0);
  }
  switching.SetChannel(channel, n);
}

// The toggle goes by the channel's look, and applies the new look in two
// halves: mark and caption before the code is tested, pictures after the
// switch has been set. A code that does not fit the look stops it between
// the two.
void DisconnectToggle(Program& program, Channel channel) {
  Switching& switching = program.switching;
  ChannelLooks& looks = program.looks;
  if (looks.ShownDisconnected(channel)) {
    looks.ShowConnectedCaption(channel);
    if (!Disconnected(switching.Code(channel))) return;
    switching.Reconnect(channel);
    looks.ShowTopPicture(channel, switching.Code(channel), false);
  } else {
    looks.ShowDisconnectedCaption(channel);
    if (!Connected(switching.Code(channel))) return;
    switching.Disconnect(channel);
    looks.LightInput(channel, 0);
  }
}

void RouteInput(Program& program, Channel channel, std::int32_t n) {
  if (!IsInput(n)) return;
  Switching& switching = program.switching;
  ChannelLooks& looks = program.looks;
  looks.ShowChannelConnected(channel, n);
  if (switching.IsOn(Option::Together)) {
    const Channel other = Other(channel);
    looks.LightInput(other, Connected(switching.Code(other)) ? n : 0);
  }
  switching.Route(channel, n);
}

void SetConnected(Program& program, Channel channel, bool connected) {
  if (program.looks.ShownDisconnected(channel) == connected) DisconnectToggle(program, channel);
}

bool DeviceChanged(Program& program) {
  SwitchLink& link = program.link;
  const Switching& switching = program.switching;
  if (link.WriteAgain(ControlByte(switching.Code(Channel::A), switching.Code(Channel::B)))) {
    return false;
  }
  if (link.Reopen()) {
    link.SendState(switching.Code(Channel::A), switching.Code(Channel::B));
    return false;
  }
  return !link.HandedOver();
}

void Resumed(Program& program) {
  const Switching& switching = program.switching;
  program.link.WriteAgain(ControlByte(switching.Code(Channel::A), switching.Code(Channel::B)));
}

void HotkeyPressed(Program& program, int id) {
  const HotkeyAction* action = HotkeyActionOf(id);
  if (!action) return;
  const Channel channel = action->channel;
  switch (action->kind) {
    case HotkeyKind::Route:
      RouteInput(program, channel, action->input);
      return;
    case HotkeyKind::Toggle:
      DisconnectToggle(program, channel);
      return;
    case HotkeyKind::Next: {
      const std::int32_t input = InputOf(program.switching.Code(channel));
      RouteInput(program, channel, IsInput(input) ? input % 4 + 1 : 1);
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
void koniec(Program& program) { program.settings.SaveSettings(); }

}  // namespace selvix
