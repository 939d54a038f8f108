// How probe.exe and probe_hook.dll talk. The probe hooks the program's UI
// thread (WH_CALLWNDPROC) and sends the main window the registered message
// kMenuMessage with its own process id in wParam. In the program's thread the
// hook reads the window's menu and writes a JSON description into the named
// section MappingName(probe pid): a 32-bit byte count, then the UTF-8 text.
#pragma once

#include <windows.h>

#include <string>

namespace probe {

constexpr const wchar_t* kMenuMessage = L"selvix.e2e_probe.read_menu";
constexpr const char* kHookProcName = "ProbeCallWndProc";
constexpr DWORD kMappingSize = 64 * 1024;

inline std::wstring MappingName(DWORD probe_pid) {
  return L"selvix_e2e_probe_menu_" + std::to_wstring(probe_pid);
}

}  // namespace probe
