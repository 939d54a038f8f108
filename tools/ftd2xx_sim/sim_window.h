// The simulator's optional window (SELVIX_SIM_WINDOW=1): the switch's state
// in two lines, in a window of its own run by a thread of its own.
#pragma once

#include <windows.h>

#include <cstdint>

namespace sim {

// Starts the window thread once; later calls do nothing. Never waits.
void StartWindow(HMODULE module);

// Shows the state held in `byte`. Never waits; does nothing without a window.
void ShowOnWindow(std::uint8_t byte);

}  // namespace sim
