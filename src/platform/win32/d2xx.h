// The six calls of the D2XX driver (ftd2xx.dll) that the switch link uses,
// declared here from the driver's public calling convention: 32-bit stdcall,
// exported under their plain names, status 0 meaning success.
//
// Shared by the run-time loader of the program and by the switch simulator,
// our own stand-in ftd2xx.dll for tests.
#pragma once

#include <windows.h>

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

}  // namespace d2xx
