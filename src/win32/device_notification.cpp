#include "win32/device_notification.h"

#include <dbt.h>

namespace selvix::win32 {

namespace {

// GUID_DEVINTERFACE_USB_DEVICE: the interface every USB device shows, the
// switch's controller among them.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

}  // namespace

void UsbDeviceNotification::Register(HWND window) {
  Unregister();
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kUsbDeviceInterface;
  registration_ = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void UsbDeviceNotification::Unregister() {
  if (registration_) UnregisterDeviceNotification(registration_);
  registration_ = nullptr;
}

bool MayConcernTheSwitch(WPARAM event) {
  return event == DBT_DEVNODES_CHANGED || event == DBT_DEVICEARRIVAL ||
         event == DBT_DEVICEREMOVECOMPLETE;
}

}  // namespace selvix::win32
