// The D2XX driver calls the switch link uses, one to one. Status 0 is success,
// any other value failure.
#pragma once

#include <cstdint>
#include <string>

namespace selvix {

using FtHandle = void*;
using FtStatus = std::uint32_t;

constexpr FtStatus kFtOk = 0;
constexpr std::uint32_t kFtOpenByDescription = 2;
constexpr std::uint8_t kFtBitModeAsyncBitBang = 1;

class Driver {
 public:
  virtual ~Driver() = default;
  virtual FtStatus OpenEx(const std::string& description, std::uint32_t flags,
                          FtHandle* handle) = 0;
  virtual FtStatus ResetDevice(FtHandle handle) = 0;
  virtual FtStatus SetDivisor(FtHandle handle, std::uint16_t divisor) = 0;
  virtual FtStatus SetBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) = 0;
  virtual FtStatus Write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t length,
                         std::uint32_t* written) = 0;
  virtual FtStatus Close(FtHandle handle) = 0;
};

}  // namespace selvix
