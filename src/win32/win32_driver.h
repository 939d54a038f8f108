#pragma once

#include <windows.h>

#include "d2xx.h"
#include "ports/driver.h"

namespace selvix::win32 {

// ftd2xx.dll, loaded at run time, at the first open, from the program's own
// folder or else the system folder. Without the DLL, or without any of the six
// calls, every call fails, so the link reports the switch as not connected.
class Win32Driver : public Driver {
 public:
  Win32Driver() = default;
  ~Win32Driver() override;
  Win32Driver(const Win32Driver&) = delete;
  Win32Driver& operator=(const Win32Driver&) = delete;

  FtStatus OpenEx(const std::string& description, std::uint32_t flags, FtHandle* handle) override;
  FtStatus ResetDevice(FtHandle handle) override;
  FtStatus SetDivisor(FtHandle handle, std::uint16_t divisor) override;
  FtStatus SetBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override;
  FtStatus Write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t length,
                 std::uint32_t* written) override;
  FtStatus Close(FtHandle handle) override;

 private:
  void Load();
  bool Loaded() const { return complete_; }

  HMODULE module_ = nullptr;
  bool tried_ = false;
  bool complete_ = false;
  d2xx::Functions functions_;
};

}  // namespace selvix::win32
