// The six calls of the D2XX driver (ftd2xx.dll) that the switch link uses,
// declared here from the driver's public calling convention: 32-bit stdcall,
// exported under their plain names, status 0 meaning success.
//
// Shared by the run-time loader of the program and by the switch simulator,
// our own stand-in ftd2xx.dll for tests.
#pragma once

#include <windows.h>

#include "proc_address.h"  // beside this file

namespace d2xx {

using FT_HANDLE = void*;
using FT_STATUS = ULONG;

constexpr FT_STATUS FT_OK = 0;
constexpr FT_STATUS FT_INVALID_HANDLE = 1;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS FT_IO_ERROR = 4;

constexpr DWORD FT_OPEN_BY_DESCRIPTION = 2;
constexpr UCHAR FT_BITMODE_ASYNC_BITBANG = 1;

using FT_OpenEx_t = FT_STATUS(WINAPI*)(PVOID arg, DWORD flags, FT_HANDLE* handle);
using FT_ResetDevice_t = FT_STATUS(WINAPI*)(FT_HANDLE handle);
using FT_SetDivisor_t = FT_STATUS(WINAPI*)(FT_HANDLE handle, USHORT divisor);
using FT_SetBitMode_t = FT_STATUS(WINAPI*)(FT_HANDLE handle, UCHAR mask, UCHAR mode);
using FT_Write_t = FT_STATUS(WINAPI*)(FT_HANDLE handle, LPVOID buffer, DWORD bytesToWrite,
                                      LPDWORD bytesWritten);
using FT_Close_t = FT_STATUS(WINAPI*)(FT_HANDLE handle);

// The six calls as found in a loaded ftd2xx.dll.
struct Functions {
  FT_OpenEx_t openEx = nullptr;
  FT_ResetDevice_t resetDevice = nullptr;
  FT_SetDivisor_t setDivisor = nullptr;
  FT_SetBitMode_t setBitMode = nullptr;
  FT_Write_t write = nullptr;
  FT_Close_t close = nullptr;
};

// Looks up the six calls in `module` by their plain names. Each one that is
// missing is passed to `missing`, when given. True when all six were found.
inline bool Resolve(HMODULE module, Functions& functions,
                    void (*missing)(const char* name) = nullptr) {
  bool complete = true;
  const auto find = [&](const char* name, auto& function) {
    if (!selvix::win32::TakeProcAddress(module, name, function)) {
      complete = false;
      if (missing) missing(name);
    }
  };
  find("FT_OpenEx", functions.openEx);
  find("FT_ResetDevice", functions.resetDevice);
  find("FT_SetDivisor", functions.setDivisor);
  find("FT_SetBitMode", functions.setBitMode);
  find("FT_Write", functions.write);
  find("FT_Close", functions.close);
  return complete;
}

}  // namespace d2xx
