// The dialog of the global hotkeys (Ustawienia → "Skróty klawiszowe…"): one
// hotkey control of the system's (msctls_hotkey32) per action, with a note
// beside each combination another program holds.
#pragma once

#include <windows.h>

#include <functional>

#include "settings/hotkeys.h"

namespace selvix::win32 {

// Shows the dialog, modal, over `owner`, with `values` and the `taken`
// marks. OK hands the values set to `apply`, which stores and registers
// them and tells which were refused: with none refused the dialog closes,
// otherwise it stays open and marks them (Cancel then closes it).
void ShowHotkeysDialog(HINSTANCE instance, HWND owner, const HotkeyValues& values,
                       const HotkeyTaken& taken,
                       const std::function<HotkeyTaken(const HotkeyValues&)>& apply);

}  // namespace selvix::win32
