#include "win32/dll_search.h"

#include <string>
#include <vector>

#include "proc_address.h"

namespace selvix::win32 {

namespace {

enum class Folder { Program, System };

// The folder with its closing backslash; empty when it cannot be had.
std::wstring PathOf(Folder folder) {
  std::vector<wchar_t> path(32768);
  const auto size = static_cast<UINT>(path.size());
  if (folder == Folder::Program) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
    if (length == 0 || length >= size) return std::wstring();
    std::wstring program(path.data(), length);
    return program.substr(0, program.find_last_of(L'\\') + 1);
  }
  const UINT length = GetSystemDirectoryW(path.data(), size);
  if (length == 0 || length >= size) return std::wstring();
  return std::wstring(path.data(), length) + L'\\';
}

HMODULE LoadByFullPath(Folder folder, const wchar_t* name) {
  const std::wstring path = PathOf(folder);
  if (path.empty()) return nullptr;
  return LoadLibraryExW((path + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

// SetDefaultDllDirectories and the LOAD_LIBRARY_SEARCH_* flags came with
// Windows 8 and an update of Windows Vista and 7; without them, at least the
// working folder is taken out of the search, and the libraries loaded at
// their first call are still taken from the system folder by their full
// path (delay_load_from_system.cpp).
void LimitDllSearch() {
  BOOL(WINAPI * setDefaultDllDirectories)(DWORD) = nullptr;
  if (TakeProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories",
                      setDefaultDllDirectories) &&
      setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return;
  }
  SetDllDirectoryW(L"");
}

HMODULE LoadDllFrom(const wchar_t* name, DllFolders folders) {
  const DWORD search = folders == DllFolders::System
                           ? LOAD_LIBRARY_SEARCH_SYSTEM32
                           : LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
  HMODULE module = LoadLibraryExW(name, nullptr, search);
  // A system without the search flags refuses them as an invalid
  // parameter: the same folders then, each by the file's full path.
  if (module || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  if (folders == DllFolders::ProgramThenSystem) {
    module = LoadByFullPath(Folder::Program, name);
    if (module) return module;
  }
  return LoadByFullPath(Folder::System, name);
}

}  // namespace selvix::win32
