#include "win32/win32_system.h"

#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include <vector>

#include "domain/names.h"
#include "proc_address.h"
#include "win32/com_apartment.h"
#include "win32/program_place.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

// A folder fetched into a buffer of kFolderBufferChars characters; empty when
// the call fails or the path does not fit.
template <typename Fetch>
std::optional<std::string> Folder(Fetch fetch) {
  wchar_t buffer[kFolderBufferChars] = {};
  const UINT length = fetch(buffer, static_cast<UINT>(kFolderBufferChars));
  if (length == 0 || length >= kFolderBufferChars) return std::nullopt;
  return Utf8(std::wstring(buffer, length));
}

}  // namespace

MutexTaking Win32System::TakeMutex(const std::string& name, unsigned waitMs) {
  // Asked to own it at once; an existing one is only opened, and waited for.
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(name).c_str());
  const DWORD error = GetLastError();
  if (!mutex) {
    return error == ERROR_ACCESS_DENIED ? MutexTaking::AccessDenied : MutexTaking::Failed;
  }
  // The handle is kept for the run; the system closes it at the end.
  if (!mutexes_.emplace(name, mutex).second) {
    CloseHandle(mutex);
    return MutexTaking::Failed;
  }
  if (error != ERROR_ALREADY_EXISTS) return MutexTaking::Taken;
  // One whose holder ended without letting go is abandoned: this process
  // holds it all the same.
  switch (WaitForSingleObject(mutex, waitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: return MutexTaking::Taken;
    case WAIT_TIMEOUT: return MutexTaking::HeldElsewhere;
    default: return MutexTaking::Failed;
  }
}

void Win32System::ReleaseMutex(const std::string& name) {
  const auto kept = mutexes_.find(name);
  if (kept == mutexes_.end()) return;
  // Fails, harmlessly, for one this process does not hold.
  ::ReleaseMutex(kept->second);
  CloseHandle(kept->second);
  mutexes_.erase(kept);
}

std::optional<std::string> Win32System::WindowsDirectory() {
  return Folder([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); });
}

std::optional<std::string> Win32System::SystemDirectory() {
  return Folder([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

std::optional<std::string> Win32System::DesktopDirectory() {
  PIDLIST_ABSOLUTE items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOPDIRECTORY, &items) != S_OK) {
    return std::nullopt;
  }
  wchar_t path[MAX_PATH] = {};
  const bool found = SHGetPathFromIDListW(items, path) != FALSE;
  CoTaskMemFree(items);
  const std::size_t length = wcslen(path);
  if (!found || length == 0 || length >= kFolderBufferChars) return std::nullopt;
  return Utf8(path);
}

bool Win32System::RunsUnderWow64() {
  // Taken at run time: a 32-bit Windows without the call has no WOW64.
  using IsWow64ProcessCall = BOOL(WINAPI*)(HANDLE, PBOOL);
  IsWow64ProcessCall isWow64Process = nullptr;
  BOOL wow64 = FALSE;
  return TakeProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process", isWow64Process) &&
         isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool Win32System::FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::uint32_t Win32System::FileAttributes(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str());
}

bool Win32System::ChangeFileAttributes(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesW(Wide(path).c_str(), attributes) != FALSE;
}

bool Win32System::RemoveFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) != FALSE;
}

bool Win32System::ShellOpen(const std::string& file, const std::string& parameters) {
  // The shell may run extensions that need COM in a single-threaded
  // apartment.
  JoinComApartment();
  const std::wstring wideFile = Wide(file);
  const std::wstring wideParameters = Wide(parameters);
  SHELLEXECUTEINFOW start = {};
  start.cbSize = sizeof start;
  // The program ends right after most starts: the shell finishes the start
  // before it returns. Its own box, when it cannot start the file, says why;
  // the program's message about the file follows.
  start.fMask = SEE_MASK_NOASYNC;
  start.hwnd = owner_.Handle();
  start.lpVerb = L"open";
  start.lpFile = wideFile.c_str();
  start.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
  start.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&start) != FALSE;
}

std::string Win32System::ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) return Utf8(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

ProgramPlace Win32System::ExecutablePlace() { return ReadProgramPlace(Wide(ExecutablePath())); }

void Win32System::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

std::string Win32System::ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = L"";
  DWORD size = static_cast<DWORD>(std::size(name));
  return GetComputerNameW(name, &size) ? Utf8(std::wstring(name, size)) : std::string();
}

std::string Win32System::MachineIdentity() {
  // The 64-bit registry's value, which 32-bit and 64-bit programs share.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(names::kCryptographyKey).c_str(), 0,
                    KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t text[64] = L"";
  DWORD type = 0;
  DWORD size = sizeof text - sizeof(wchar_t);  // room for a terminating zero
  const LSTATUS read = RegQueryValueExW(key, Wide(names::kValueMachineGuid).c_str(), nullptr,
                                        &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ ? Utf8(text) : std::string();
}

bool Win32Dialogs::Show(BoxKind kind, const std::string& caption, const std::string& text) {
  UINT style = MB_OK;
  switch (kind) {
    case BoxKind::Plain: style = MB_OK; break;
    case BoxKind::Information: style = MB_OK | MB_ICONINFORMATION; break;
    case BoxKind::Question: style = MB_YESNO | MB_ICONQUESTION; break;
    case BoxKind::Error: style = MB_OK | MB_ICONERROR; break;
  }
  return MessageBoxW(owner_.Handle(), Wide(text).c_str(), Wide(caption).c_str(), style) == IDYES;
}

}  // namespace selvix::win32
