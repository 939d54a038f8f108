// The main window's event handlers, as the window binds its pictures and menu
// items to them. Each runs to its end; a registry failure escapes it.
#pragma once

#include <cstdint>

#include "domain/vocabulary.h"

namespace selvix {

struct Program;

// A click on the button of input n (1-4) of a channel: the one family of the
// eight input handlers (Image12Click ... Image17Click).
void InputClick(Program& program, Channel channel, std::int32_t n);

// Disconnects the channel, or reconnects it when it shows disconnected.
void DisconnectToggle(Program& program, Channel channel);

void RozAClick(Program& program);
void RozBClick(Program& program);
void wygClick(Program& program);
void razemClick(Program& program);
void StartzWinClick(Program& program);
void StartzWinAutoClick(Program& program);
// "Zmień nazwę…" on input n's context menu (1-4): asks for the input's name,
// the same on both channels, and stores it; the window and remote clients
// show it. A name too long or with control characters is not taken.
void RenameInputClick(Program& program, std::int32_t n);
// "Sterowanie zdalne…": the router-control server's dialog.
void RemoteControlClick(Program& program);
// Windows tells of a device change (a device came or went, or any change of
// the device tree): a ready link sends the switch its current byte again,
// which also tells whether it is still there; a link that is not ready (the
// switch was missing, or pulled out) is opened again, silently, and gets the
// current state of both channels. True when the switch did not answer to
// that reopen: the driver may not be ready yet, and one more try a little
// later is worth it.
bool DeviceChanged(Program& program);
// Windows has resumed from sleep or hibernation, across which it does not
// tell of a switch whose power went: a ready link sends the current byte
// again, and a write that fails drops the link as a pulled cable does,
// without a message, to be opened again at the next device change.
void Resumed(Program& program);
// A global hotkey pressed (its id, settings/hotkeys.h): its channel to its
// input, the channel's disconnect toggled, or the channel to its next input
// (4 wraps to 1, connecting it). Any other id does nothing.
void HotkeyPressed(Program& program, int id);
// Ustawienia → "Skróty klawiszowe…": the dialog of the hotkeys.
void SkrotyClick(Program& program);
// Ustawienia → "Ikona w zasobniku": the icon shown or removed, the choice
// stored at once.
void ZasobnikClick(Program& program);

// The close handler: the change under way finished at once, then the
// position and both codes saved. A registry failure escapes it, and the
// window then stays open.
void koniec(Program& program);

}  // namespace selvix
