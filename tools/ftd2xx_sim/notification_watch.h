// Which windows of this process registered for USB devices' arrivals and
// removals, as Windows knows it: the simulator stands in the program's calls
// of RegisterDeviceNotificationW and UnregisterDeviceNotification (its import
// and delay-import slots of user32.dll), passes each on to user32 and keeps
// the windows that asked for the USB device interface. A window that never
// registered is never told of an arrival or a removal, as on Windows.
#pragma once

#include <windows.h>

#include <vector>

namespace sim {

// Takes the program's slots; at load, before the program has a window. Loads
// no library.
void WatchNotificationRegistrations();

// The windows registered now, each once, those since destroyed left out.
std::vector<HWND> RegisteredWindows();

}  // namespace sim
