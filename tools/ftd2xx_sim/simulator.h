// What the simulator's threads share: the one simulated device, held by the
// DLL's driver calls (ftd2xx_sim.cpp) under a lock, and reached from the
// control thread (sim_control.cpp) and the window (sim_window.cpp) through
// these calls only. None of them waits for anything but that lock, which is
// never held while a message is sent.
#pragma once

#include <windows.h>

#include <string>

#include "control_command.h"
#include "switch_view.h"

namespace sim {

// Applies a command read from `source` ("control" for the control file,
// "window" for its buttons) and logs one line for it, "sim <source> <said>:
// <outcome>" (or "...: not understood (<error>)"). Returns the device change
// that is to be told to the windows.
DeviceChange ApplyAndLog(const ReadLine& read, const std::string& said, const char* source);

// Logs "sim <body>".
void LogSimLine(const std::string& body);

// The device and the last bytes, for the window.
Snapshot TakeSnapshot();

// Starts `routine` on a thread of its own that may run until the process
// ends: the DLL is kept loaded for it even if its client frees it. False
// when it could not start.
bool StartPinnedThread(LPTHREAD_START_ROUTINE routine, void* parameter);

}  // namespace sim
