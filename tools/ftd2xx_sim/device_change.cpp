#include "device_change.h"

#include "notification_watch.h"

#include <windows.h>
#include <dbt.h>

#include <cstddef>
#include <vector>

namespace sim {

namespace {

// GUID_DEVINTERFACE_USB_DEVICE {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

// The interface path of the simulated controller (the USB ids of the
// controller chip's maker and the common single-port chip).
constexpr wchar_t kDevicePath[] =
    L"\\\\?\\USB#VID_0403&PID_6001#SIMULATED#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// DEV_BROADCAST_DEVICEINTERFACE_W with room for the path after it.
struct InterfaceBroadcast {
  DEV_BROADCAST_DEVICEINTERFACE_W header;
  wchar_t rest[sizeof kDevicePath / sizeof kDevicePath[0]];
};

// The same for every message and never changed, so a window that reads it
// late (after a send timed out) still finds it whole.
const InterfaceBroadcast& Broadcast() {
  static const InterfaceBroadcast broadcast = [] {
    InterfaceBroadcast made = {};
    made.header.dbcc_size = static_cast<DWORD>(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                                               sizeof kDevicePath);
    made.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    made.header.dbcc_classguid = kUsbDeviceInterface;
    wchar_t* name = made.header.dbcc_name;
    for (std::size_t i = 0; i < sizeof kDevicePath / sizeof kDevicePath[0]; ++i) name[i] = kDevicePath[i];
    return made;
  }();
  return broadcast;
}

constexpr UINT kAnswerMs = 5000;

bool OfThisProcess(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid == GetCurrentProcessId();
}

BOOL CALLBACK CollectOwn(HWND window, LPARAM windows) {
  if (OfThisProcess(window)) reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectOwn, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::string ClassName(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  std::string text;
  for (int i = 0; i < length; ++i) text += name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
  return text;
}

// Sends one message to each window; "NAME to [class, class]".
std::string SendToEach(const std::vector<HWND>& windows, const char* name, WPARAM event,
                       LPARAM data) {
  std::string told;
  for (HWND window : windows) {
    DWORD_PTR result = 0;
    const bool answered = SendMessageTimeoutW(window, WM_DEVICECHANGE, event, data,
                                              SMTO_NORMAL | SMTO_ABORTIFHUNG, kAnswerMs,
                                              &result) != 0;
    if (!told.empty()) told += ", ";
    told += ClassName(window);
    if (!answered) told += " (no answer)";
  }
  return std::string(name) + " to [" + told + "]";
}

}  // namespace

std::string TellWindows(DeviceChange change) {
  const std::vector<HWND> top = TopLevelWindows();
  const std::vector<HWND> registered = RegisteredWindows();
  const LPARAM data = reinterpret_cast<LPARAM>(&Broadcast().header);

  // A device node appears before its interface arrives; an interface is
  // removed before its node goes.
  if (change == DeviceChange::kArrived) {
    const std::string nodes = SendToEach(top, "DBT_DEVNODES_CHANGED", DBT_DEVNODES_CHANGED, 0);
    return "device-change " + nodes + "; " +
           SendToEach(registered, "DBT_DEVICEARRIVAL", DBT_DEVICEARRIVAL, data);
  }
  const std::string removed =
      SendToEach(registered, "DBT_DEVICEREMOVECOMPLETE", DBT_DEVICEREMOVECOMPLETE, data);
  return "device-change " + removed + "; " +
         SendToEach(top, "DBT_DEVNODES_CHANGED", DBT_DEVNODES_CHANGED, 0);
}

}  // namespace sim
