// USB devices' arrivals and removals for a window. Every top-level window
// hears of changes to the device tree (DBT_DEVNODES_CHANGED); a USB device's
// arrival and removal come only to a window that registered for them.
#pragma once

#include <windows.h>

namespace selvix::win32 {

class UsbDeviceNotification {
 public:
  UsbDeviceNotification() = default;
  ~UsbDeviceNotification() { Unregister(); }
  UsbDeviceNotification(const UsbDeviceNotification&) = delete;
  UsbDeviceNotification& operator=(const UsbDeviceNotification&) = delete;

  // Registers `window` for the arrivals and removals of USB devices.
  void Register(HWND window);
  void Unregister();

 private:
  HDEVNOTIFY registration_ = nullptr;
};

// Whether a WM_DEVICECHANGE event may concern the switch: a device came or
// went, or the device tree changed.
bool MayConcernTheSwitch(WPARAM event);

}  // namespace selvix::win32
