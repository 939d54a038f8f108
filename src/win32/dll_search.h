// Where the program takes the DLLs it loads at run time from. By name alone,
// Windows also looks in the program's folder, the working folder and the
// folders on PATH, where anyone may have put a file of that name; only the
// system's known DLLs are exempt, and neither ftd2xx.dll nor uxtheme.dll nor
// oleacc.dll is one of them.
#pragma once

#include <windows.h>

namespace selvix::win32 {

// At entry, before anything else is loaded: what is loaded by name from
// then on, the system libraries' own dependencies included, comes from the
// system folder alone. The one library of the program's folder, ftd2xx.dll,
// is loaded on purpose (LoadDllFrom).
void LimitDllSearch();

enum class DllFolders { System, ProgramThenSystem };

// Loads `name` from those folders only; null when it is in none of them (or
// does not load), with the system's last-error code.
HMODULE LoadDllFrom(const wchar_t* name, DllFolders folders);

}  // namespace selvix::win32
