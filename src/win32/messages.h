// The program's own window messages, each named once, in one range from
// WM_APP + 1 on. The end-to-end tests send kTrayMessage as WM_APP + 1.
#pragma once

#include <windows.h>

namespace selvix::win32 {

enum ProgramMessage : UINT {
  // Icon -> desktop window: event in LOWORD(lParam), icon id in HIWORD, anchor in wParam.
  kTrayMessage = WM_APP + 1,
  // Accessible object -> its input control: select the input (posted); no parameters.
  kSelectByDefaultAction,
  // WSAAsyncSelect -> network window: the socket in wParam, event and error in lParam.
  kSocketMessage,
  // Desktop window -> main window, after a command of the icon's menu: the
  // "Presety" menu built anew, a preset saved or removed (posted); no parameters.
  kPresetsChanged,
  // A slot's button -> the presets' dialog: the slot checked read once the
  // dialog manager is done with the button (posted); no parameters.
  kReadPresetChoice,
  // DNS-SD responder's thread -> announcer window: a registration or its
  // withdrawal completed; the status in wParam, the registration in lParam.
  kAnnouncementMessage,
};

}  // namespace selvix::win32
