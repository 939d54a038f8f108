// The simulator's window (SELVIX_SIM_WINDOW=1): the switch drawn as it is
// now, with buttons to pull out and plug in the USB cable and to make the
// next driver call fail. It runs on a thread of its own and never takes the
// focus from the program.
#pragma once

#include <windows.h>

namespace sim {

// Starts the window's thread once (its class registered with `module`, the
// simulator's DLL); later calls do nothing. Never waits.
void StartWindow(HMODULE module);

// Asks the window to draw the device afresh. Never waits; does nothing
// without a window.
void RefreshWindow();

}  // namespace sim
