#include "win32/win32_driver.h"

#include "win32/dll_search.h"

namespace selvix::win32 {

namespace {

constexpr FtStatus kNotAvailable = d2xx::FT_DEVICE_NOT_FOUND;

}  // namespace

// Loaded when the switch is first opened: a second copy and the uninstall
// mode never open it, and in the uninstall mode the driver's own uninstaller
// may be removing the file. No system error box for a missing or broken DLL:
// the program reports the switch as not connected instead. Only the copy
// beside the program or the installed driver in the system folder is taken.
void Win32Driver::Load() {
  if (tried_) return;
  tried_ = true;
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  module_ = LoadDllFrom(L"ftd2xx.dll", DllFolders::ProgramThenSystem);
  SetErrorMode(previous);
  if (!module_) return;
  complete_ = d2xx::Resolve(module_, functions_);
}

// The driver stays loaded for the whole run; the link is never closed at the
// end of a run, and the system releases both with the process.
Win32Driver::~Win32Driver() = default;

FtStatus Win32Driver::OpenEx(const std::string& description, std::uint32_t flags,
                             FtHandle* handle) {
  Load();
  if (!Loaded()) return kNotAvailable;
  return functions_.openEx(const_cast<char*>(description.c_str()), flags, handle);
}

FtStatus Win32Driver::ResetDevice(FtHandle handle) {
  return Loaded() ? functions_.resetDevice(handle) : kNotAvailable;
}

FtStatus Win32Driver::SetDivisor(FtHandle handle, std::uint16_t divisor) {
  return Loaded() ? functions_.setDivisor(handle, divisor) : kNotAvailable;
}

FtStatus Win32Driver::SetBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) {
  return Loaded() ? functions_.setBitMode(handle, mask, mode) : kNotAvailable;
}

FtStatus Win32Driver::Write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t length,
                            std::uint32_t* written) {
  if (!Loaded()) return kNotAvailable;
  DWORD count = 0;
  const FtStatus status = functions_.write(handle, const_cast<std::uint8_t*>(buffer), length, &count);
  *written = count;
  return status;
}

FtStatus Win32Driver::Close(FtHandle handle) { return Loaded() ? functions_.close(handle) : kNotAvailable; }

}  // namespace selvix::win32
