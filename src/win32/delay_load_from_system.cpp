// The user-interface and shell libraries load at their first call
// (cmake/delay_load.cmake), from the system folder alone: the runtime's
// helper would load them by name, and a search by name may look beside the
// program (on a system without SetDefaultDllDirectories), where oleacc.dll,
// which is not one of Windows' known DLLs, could be anyone's file.
#include <windows.h>
#include <delayimp.h>

#include <cstddef>

#include "win32/dll_search.h"

namespace {

// Before the runtime loads a library: loads it from the system folder, by
// the name the delay-load tables give (ASCII).
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary) return nullptr;
  wchar_t name[MAX_PATH] = L"";
  std::size_t length = 0;
  for (const char* c = info->szDll; *c; ++c) {
    if (length + 1 >= MAX_PATH) return nullptr;
    name[length++] = static_cast<unsigned char>(*c);
  }
  name[length] = L'\0';
  // One that does not load from there is left to the runtime's own attempt
  // by name, which fails the same way where the search is the system folder
  // alone; the failure hook then names it (delay_load_failure.cpp).
  return reinterpret_cast<FARPROC>(
      selvix::win32::LoadDllFrom(name, selvix::win32::DllFolders::System));
}

}  // namespace

PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
