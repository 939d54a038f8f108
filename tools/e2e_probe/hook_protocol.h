// How probe.exe and probe_hook.dll talk. The probe hooks the program's UI
// thread (WH_CALLWNDPROC) and sends the main window a registered message with
// its own process id in wParam. In the program's thread the hook answers in
// the named section MappingName(probe pid): a 32-bit byte count, then the
// UTF-8 text of a JSON object.
//   kMenuMessage: the hook describes the window's menu.
//   kDpiMessage: the hook sends the window WM_DPICHANGED with the request the
//   probe wrote at kRequestOffset in the section (a DpiRequest), as Windows
//   does when the window moves to a screen of another resolution (the
//   message carries a pointer, so it can only be sent from inside).
#pragma once

#include <windows.h>

#include <string>

namespace probe {

constexpr const wchar_t* kMenuMessage = L"selvix.e2e_probe.read_menu";
constexpr const wchar_t* kDpiMessage = L"selvix.e2e_probe.dpi_changed";
constexpr const char* kHookProcName = "ProbeCallWndProc";
constexpr DWORD kMappingSize = 64 * 1024;

constexpr DWORD kRequestOffset = kMappingSize - 64;

struct DpiRequest {
  int dpi;
  RECT suggested;
};

inline std::wstring MappingName(DWORD probe_pid) {
  return L"selvix_e2e_probe_menu_" + std::to_wstring(probe_pid);
}

}  // namespace probe
