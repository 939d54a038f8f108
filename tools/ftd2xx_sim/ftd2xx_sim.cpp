// The switch simulator: our own stand-in for the USB driver's ftd2xx.dll.
// It plays a switch attached through the USB controller in bit-bang mode,
// logs every call, and fails calls on request. Used by the tests and the run
// command only; never shipped with the program.
//
// Set up when the DLL loads, from the environment:
//   SELVIX_SIM_DEVICE  the description the attached controller answers to
//                      ("selvix" when unset; "none" or empty: nothing attached)
//   SELVIX_SIM_FAIL    calls to fail with FT_IO_ERROR, e.g. "FT_Write:2,FT_Close"
//   SELVIX_SIM_LOG     the log file (default: ftd2xx-sim.log beside the DLL)
//   SELVIX_SIM_WINDOW  1: show the switch's state in a small window
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "d2xx.h"
#include "fault_plan.h"
#include "sim_window.h"
#include "switch_state.h"

using d2xx::FT_HANDLE;
using d2xx::FT_STATUS;

extern "C" {
FT_STATUS WINAPI FT_OpenEx(PVOID arg, DWORD flags, FT_HANDLE* handle);
FT_STATUS WINAPI FT_ResetDevice(FT_HANDLE handle);
FT_STATUS WINAPI FT_SetDivisor(FT_HANDLE handle, USHORT divisor);
FT_STATUS WINAPI FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode);
FT_STATUS WINAPI FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD bytes_to_write,
                          LPDWORD bytes_written);
FT_STATUS WINAPI FT_Close(FT_HANDLE handle);
}

// The program loads these through the pointer types in d2xx.h: keep them equal.
static_assert(std::is_same_v<decltype(&FT_OpenEx), d2xx::FT_OpenEx_t>);
static_assert(std::is_same_v<decltype(&FT_ResetDevice), d2xx::FT_ResetDevice_t>);
static_assert(std::is_same_v<decltype(&FT_SetDivisor), d2xx::FT_SetDivisor_t>);
static_assert(std::is_same_v<decltype(&FT_SetBitMode), d2xx::FT_SetBitMode_t>);
static_assert(std::is_same_v<decltype(&FT_Write), d2xx::FT_Write_t>);
static_assert(std::is_same_v<decltype(&FT_Close), d2xx::FT_Close_t>);

namespace {

using sim::Call;

// Set once in DllMain, read-only afterwards.
HMODULE g_module = nullptr;
bool g_attached = true;
std::string g_description = "selvix";
sim::FaultPlan g_faults;
std::vector<std::string> g_config_errors;
std::wstring g_log_path;
bool g_window = false;

// Guarded by g_lock.
CRITICAL_SECTION g_lock;
unsigned long g_calls[sim::kCallCount] = {};
FT_HANDLE g_open = nullptr;  // the open handle, or null
bool g_config_errors_logged = false;

class Locked {
 public:
  Locked() { EnterCriticalSection(&g_lock); }
  ~Locked() { LeaveCriticalSection(&g_lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// --- set-up ---------------------------------------------------------------

// False when the variable is not set at all.
bool ReadEnvironment(const char* name, std::string* value) {
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) {
    value->clear();
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  }
  std::vector<char> buffer(size);
  const DWORD length = GetEnvironmentVariableA(name, buffer.data(), size);
  value->assign(buffer.data(), length < size ? length : 0);
  return true;
}

bool ReadEnvironment(const wchar_t* name, std::wstring* value) {
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    value->clear();
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
  }
  std::vector<wchar_t> buffer(size);
  const DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
  value->assign(buffer.data(), length < size ? length : 0);
  return true;
}

std::wstring DefaultLogPath(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return L"ftd2xx-sim.log";
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const std::size_t slash = path.find_last_of(L"\\/");
      path.erase(slash == std::wstring::npos ? 0 : slash + 1);
      return path + L"ftd2xx-sim.log";
    }
    buffer.resize(buffer.size() * 2);
  }
}

void ReadSetup(HMODULE module) {
  std::string device;
  if (ReadEnvironment("SELVIX_SIM_DEVICE", &device)) {
    g_attached = !device.empty() && device != "none";
    g_description = device;
  }
  std::string faults;
  if (ReadEnvironment("SELVIX_SIM_FAIL", &faults)) {
    g_faults = sim::FaultPlan::Parse(faults, &g_config_errors);
  }
  std::wstring log_path;
  if (!ReadEnvironment(L"SELVIX_SIM_LOG", &log_path) || log_path.empty()) {
    log_path = DefaultLogPath(module);
  }
  g_log_path = log_path;
  std::string window;
  g_window = ReadEnvironment("SELVIX_SIM_WINDOW", &window) && window == "1";
}

// --- log --------------------------------------------------------------------

std::string LinePrefix() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const unsigned long long unix_epoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns
  const unsigned long long ms = ticks >= unix_epoch ? (ticks - unix_epoch) / 10000 : 0;
  return std::to_string(ms) + " " + std::to_string(GetCurrentProcessId()) + " ";
}

// Serialises appends of all processes: Wine does not make two processes'
// appends to one file atomic, and their lines would cut into each other.
HANDLE LogMutex() {
  static const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"selvix-simulator-log");
  return mutex;
}

// Holds the log mutex for one append (an abandoned one counts as held).
class LogLock {
 public:
  LogLock() : mutex_(LogMutex()) {
    held_ = mutex_ && WaitForSingleObject(mutex_, kWaitMs) != WAIT_TIMEOUT;
  }
  ~LogLock() {
    if (held_) ReleaseMutex(mutex_);
  }
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  static constexpr DWORD kWaitMs = 5000;
  HANDLE mutex_;
  bool held_ = false;
};

// Appends whole lines in one write, under the log mutex, so lines of other
// processes sharing the file never cut into them. The file is opened for
// appending only and closed again each time.
void AppendToLog(const std::string& text) {
  if (g_log_path.empty()) return;
  const LogLock lock;
  for (int attempt = 0; attempt < 50; ++attempt) {
    HANDLE file = CreateFileW(g_log_path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return;
      Sleep(10);
      continue;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return;
  }
}

// Logs `body` as one line (and `next`, when given, as a second line written
// with it). Caller holds the lock.
void Log(const std::string& body, const std::string& next = std::string()) {
  std::string text;
  if (!g_config_errors_logged) {
    g_config_errors_logged = true;
    for (const std::string& error : g_config_errors) {
      text += LinePrefix() + "sim error SELVIX_SIM_FAIL: " + error + "\n";
    }
  }
  const std::string prefix = LinePrefix();
  text += prefix + body + "\n";
  if (!next.empty()) text += prefix + next + "\n";
  AppendToLog(text);
}

std::string Hex2(unsigned value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", value & 0xFFu);
  return digits;
}

std::string Status(FT_STATUS status) { return " -> " + std::to_string(status); }

// The string argument of FT_OpenEx as logged: quoted, with quotes,
// backslashes and anything outside printable ASCII escaped.
std::string Quoted(const char* text) {
  std::string quoted = "\"";
  for (std::size_t i = 0; i < 256 && text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      quoted += "\\x" + Hex2(c);
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

// --- the device -------------------------------------------------------------

// Counts the call and answers whether it is to fail by request.
bool Injected(Call call) {
  unsigned long& count = g_calls[static_cast<int>(call)];
  ++count;
  return g_faults.Fails(call, count);
}

// The status of a call made on `handle`, before the call's own work.
FT_STATUS Check(Call call, FT_HANDLE handle) {
  if (Injected(call)) return d2xx::FT_IO_ERROR;
  if (handle == nullptr || handle != g_open) return d2xx::FT_INVALID_HANDLE;
  return d2xx::FT_OK;
}

// A fresh handle each time the device is opened, never handed out again, so
// that a handle kept past FT_Close stays invalid.
FT_HANDLE NewHandle() { return HeapAlloc(GetProcessHeap(), 0, 16); }

}  // namespace

extern "C" {

FT_STATUS WINAPI FT_OpenEx(PVOID arg, DWORD flags, FT_HANDLE* handle) {
  Locked locked;
  const bool by_string = flags == 1 || flags == d2xx::FT_OPEN_BY_DESCRIPTION;
  const char* text = static_cast<const char*>(arg);
  std::string shown;
  if (arg == nullptr) {
    shown = "null";
  } else if (by_string) {
    shown = Quoted(text);
  } else {
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%08lX",
                  static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(arg)));
    shown = raw;
  }

  FT_STATUS status = d2xx::FT_DEVICE_NOT_FOUND;
  if (Injected(Call::OpenEx)) {
    status = d2xx::FT_IO_ERROR;
  } else if (flags == d2xx::FT_OPEN_BY_DESCRIPTION && text != nullptr && handle != nullptr &&
             g_attached && g_open == nullptr &&
             std::strncmp(text, g_description.c_str(), g_description.size() + 1) == 0) {
    // (A device that is open already cannot be opened a second time.)
    FT_HANDLE fresh = NewHandle();
    if (fresh != nullptr) {
      g_open = fresh;
      *handle = fresh;
      status = d2xx::FT_OK;
    }
  }
  Log("FT_OpenEx description=" + shown + " flags=" + std::to_string(flags) + Status(status));
  if (status == d2xx::FT_OK && g_window) sim::StartWindow(g_module);
  return status;
}

FT_STATUS WINAPI FT_ResetDevice(FT_HANDLE handle) {
  Locked locked;
  const FT_STATUS status = Check(Call::ResetDevice, handle);
  Log("FT_ResetDevice" + Status(status));
  return status;
}

FT_STATUS WINAPI FT_SetDivisor(FT_HANDLE handle, USHORT divisor) {
  Locked locked;
  const FT_STATUS status = Check(Call::SetDivisor, handle);
  Log("FT_SetDivisor divisor=" + std::to_string(divisor) + Status(status));
  return status;
}

FT_STATUS WINAPI FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode) {
  Locked locked;
  const FT_STATUS status = Check(Call::SetBitMode, handle);
  Log("FT_SetBitMode mask=" + Hex2(mask) + " mode=" + std::to_string(mode) + Status(status));
  return status;
}

FT_STATUS WINAPI FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD bytes_to_write,
                          LPDWORD bytes_written) {
  Locked locked;
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  FT_STATUS status = Check(Call::Write, handle);
  if (status == d2xx::FT_OK && bytes == nullptr && bytes_to_write > 0) {
    status = d2xx::FT_IO_ERROR;
  }
  if (bytes_written != nullptr) *bytes_written = status == d2xx::FT_OK ? bytes_to_write : 0;

  std::string shown;
  if (bytes != nullptr) {
    for (DWORD i = 0; i < bytes_to_write; ++i) {
      if (i > 0) shown += ' ';
      shown += Hex2(bytes[i]);
    }
  }
  const std::string line =
      "FT_Write bytes=" + shown + " count=" + std::to_string(bytes_to_write) + Status(status);
  if (status != d2xx::FT_OK || bytes_to_write == 0) {
    Log(line);
    return status;
  }
  // The pins end up holding the last byte; that is what the switch follows.
  const unsigned char last = bytes[bytes_to_write - 1];
  Log(line, "state " + sim::LogText(sim::DecodeControlByte(last)));
  if (g_window) sim::ShowOnWindow(last);
  return status;
}

FT_STATUS WINAPI FT_Close(FT_HANDLE handle) {
  Locked locked;
  const FT_STATUS status = Check(Call::Close, handle);
  if (status == d2xx::FT_OK) g_open = nullptr;
  Log("FT_Close" + Status(status));
  return status;
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    InitializeCriticalSection(&g_lock);
    ReadSetup(instance);
  }
  // Nothing to undo at detach: the log is closed after every line, and the
  // window thread (if any) ends with the process.
  return TRUE;
}
