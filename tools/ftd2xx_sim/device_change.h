// Tells the windows of this process of a device change, as Windows does when
// a USB device comes or goes: WM_DEVICECHANGE with DBT_DEVNODES_CHANGED to
// every top-level window, and DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE
// with the device's interface (class GUID_DEVINTERFACE_USB_DEVICE) only to
// the windows that registered for it with RegisterDeviceNotification
// (notification_watch.h). Each message is sent
// (SendMessageTimeout), from the calling thread, one window after the other.
#pragma once

#include <string>

#include "control_command.h"

namespace sim {

// Sends the messages of `change` (not kNone) and describes what was sent to
// whom, for the log: "device-change DBT_DEVICEREMOVECOMPLETE to [TForm1];
// DBT_DEVNODES_CHANGED to [TForm1]" (window classes; "(no answer)" after one
// that did not answer in time).
std::string TellWindows(DeviceChange change);

}  // namespace sim
