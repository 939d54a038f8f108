#include "win32/window_placement.h"

namespace selvix::win32 {

namespace {

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(FromRect(info.rcWork));
  }
  return TRUE;
}

}  // namespace

std::vector<ScreenRect> WorkAreas() {
  std::vector<ScreenRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

ScreenRect NormalRect(HWND window) {
  if (IsIconic(window)) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST),
                    &monitor);
    return WorkAreaToScreen(FromRect(placement.rcNormalPosition), FromRect(monitor.rcMonitor),
                            FromRect(monitor.rcWork));
  }
  RECT rect = {};
  GetWindowRect(window, &rect);
  return FromRect(rect);
}

}  // namespace selvix::win32
