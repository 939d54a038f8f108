// The switch simulator: our own stand-in for the USB driver's ftd2xx.dll.
// It plays a switch attached through the USB controller in bit-bang mode,
// logs every call, fails calls on request, and lets a test or a person pull
// out and plug in its USB cable. Used by the tests and the run command only;
// never shipped with the program.
//
// Set up when the DLL loads, from the environment:
//   SELVIX_SIM_DEVICE  the description the attached controller answers to
//                      ("selvix" when unset; "none" or empty: the cable is
//                      pulled out, and plugged in it answers to "selvix")
//   SELVIX_SIM_FAIL    calls to fail with FT_IO_ERROR, e.g. "FT_Write:2,FT_Close"
//   SELVIX_SIM_LOG     the log file (default: ftd2xx-sim.log beside the DLL)
//   SELVIX_SIM_WINDOW  1: show the switch in a window of its own
//   SELVIX_SIM_TAG     a name the starter gives this run (letters, digits,
//                      '.', '-', '_'; at most kLongestTag): logged as the
//                      run's first line, "sim run tag=NAME", so that a run
//                      too short to be seen running is still found
// The control file beside the log (control_command.h) takes commands while
// the client runs; the first driver call starts following it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "control_command.h"
#include "d2xx.h"
#include "fault_plan.h"
#include "notification_watch.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_log_file.h"
#include "sim_window.h"
#include "simulator.h"
#include "switch_state.h"
#include "switch_view.h"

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

// The simulator answers with the driver's own status values.
static_assert(static_cast<FT_STATUS>(sim::Status::kOk) == d2xx::FT_OK);
static_assert(static_cast<FT_STATUS>(sim::Status::kInvalidHandle) == d2xx::FT_INVALID_HANDLE);
static_assert(static_cast<FT_STATUS>(sim::Status::kDeviceNotFound) == d2xx::FT_DEVICE_NOT_FOUND);
static_assert(static_cast<FT_STATUS>(sim::Status::kIoError) == d2xx::FT_IO_ERROR);
static_assert(sim::kOpenByDescription == d2xx::FT_OPEN_BY_DESCRIPTION);

namespace {

using sim::Call;

// Set once in DllMain, read-only afterwards.
HMODULE g_module = nullptr;
std::vector<std::string> g_config_errors;
std::wstring g_control_path;
bool g_window = false;
std::string g_tag;  // checked; empty when not given
constexpr std::size_t kLongestTag = 64;

// Guarded by g_lock (which the thread holding it may take again).
CRITICAL_SECTION g_lock;
sim::Device g_device(true, "selvix", sim::FaultPlan());
sim::WriteHistory g_history;
bool g_first_line_logged = false;
bool g_started = false;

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

bool TagIsValid(const std::string& tag) {
  if (tag.empty() || tag.size() > kLongestTag) return false;
  for (const char c : tag) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

void ReadSetup(HMODULE module) {
  bool plugged = true;
  std::string description = "selvix";
  std::string device;
  if (ReadEnvironment("SELVIX_SIM_DEVICE", &device)) {
    plugged = !device.empty() && device != "none";
    if (plugged) description = device;
  }
  sim::FaultPlan faults;
  std::string fail;
  if (ReadEnvironment("SELVIX_SIM_FAIL", &fail)) {
    std::vector<std::string> errors;
    faults = sim::FaultPlan::Parse(fail, &errors);
    for (const std::string& error : errors) g_config_errors.push_back("SELVIX_SIM_FAIL: " + error);
  }
  g_device = sim::Device(plugged, description, faults);
  std::wstring log_path;
  if (!ReadEnvironment(L"SELVIX_SIM_LOG", &log_path) || log_path.empty()) {
    log_path = DefaultLogPath(module);
  }
  sim::SetLogPath(log_path);
  sim::SetRun();
  g_control_path = sim::ControlPathBeside(log_path);
  std::string window;
  g_window = ReadEnvironment("SELVIX_SIM_WINDOW", &window) && window == "1";
  std::string tag;
  if (ReadEnvironment("SELVIX_SIM_TAG", &tag)) {
    if (TagIsValid(tag)) {
      g_tag = tag;
    } else {
      g_config_errors.push_back("SELVIX_SIM_TAG: not a tag (letters, digits, '.', '-', '_'; 1 to " +
                                std::to_string(kLongestTag) + ")");
    }
  }
}

// --- log --------------------------------------------------------------------

// Logs `body` as one line (and `next`, when given, as a second line written
// with it), at `ms`. Caller holds the lock.
void Log(const std::string& body, const std::string& next = std::string(),
         long long ms = sim::NowUnixMs()) {
  const std::string prefix = sim::LinePrefix(ms);
  std::string text;
  if (!g_first_line_logged) {
    g_first_line_logged = true;
    if (!g_tag.empty()) text += prefix + "sim run tag=" + g_tag + "\n";
    for (const std::string& error : g_config_errors) text += prefix + "sim error " + error + "\n";
  }
  text += prefix + body + "\n";
  if (!next.empty()) text += prefix + next + "\n";
  sim::AppendToLog(text);
}

std::string Hex2(unsigned value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", value & 0xFFu);
  return digits;
}

std::string Status(sim::Status status) {
  return " -> " + std::to_string(static_cast<unsigned long>(status));
}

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

// The first driver call carries out what the control file holds already and
// starts the control thread and the window. Caller holds the lock.
void StartOnce() {
  if (g_started) return;
  g_started = true;
  sim::StartControl(g_control_path);
  if (g_window) sim::StartWindow(g_module);
}

sim::Handle HandleValue(FT_HANDLE handle) { return reinterpret_cast<sim::Handle>(handle); }

// A fresh handle value for each open, never handed out again once adopted,
// so that a handle kept past FT_Close stays invalid.
FT_HANDLE NewHandle() { return HeapAlloc(GetProcessHeap(), 0, 16); }

// The status of a call made on `handle`, before the call's own work. Caller
// holds the lock.
sim::Status Use(Call call, FT_HANDLE handle) {
  StartOnce();
  return g_device.Use(call, HandleValue(handle));
}

// The status a call returns, once the window is asked to show what it changed.
FT_STATUS Answer(sim::Status status) {
  sim::RefreshWindow();
  return static_cast<FT_STATUS>(status);
}

// FT_OpenEx's first argument as logged.
std::string OpenArgument(PVOID arg, DWORD flags) {
  if (arg == nullptr) return "null";
  if (flags == 1 || flags == d2xx::FT_OPEN_BY_DESCRIPTION) return Quoted(static_cast<const char*>(arg));
  char raw[16];
  std::snprintf(raw, sizeof raw, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(arg)));
  return raw;
}

}  // namespace

// --- what the control thread and the window reach -----------------------------

namespace sim {

DeviceChange ApplyAndLog(const ReadLine& read, const std::string& said, const char* source) {
  Locked locked;
  const std::string head = std::string("sim ") + source + " " + said + ": ";
  if (!read.command) {
    Log(head + "not understood (" + read.error + ")");
    return DeviceChange::kNone;
  }
  const Applied applied = Apply(g_device, *read.command);
  Log(head + applied.outcome);
  return applied.change;
}

void LogSimLine(const std::string& body) {
  Locked locked;
  Log("sim " + body);
}

Snapshot TakeSnapshot() {
  Locked locked;
  return SnapshotOf(g_device, g_history);
}

bool StartPinnedThread(LPTHREAD_START_ROUTINE routine, void* parameter) {
  HMODULE pinned = nullptr;
  // (The module's base address lies inside the module.)
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR>(g_module), &pinned)) {
    return false;
  }
  HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

}  // namespace sim

// --- the six calls ------------------------------------------------------------

extern "C" {

FT_STATUS WINAPI FT_OpenEx(PVOID arg, DWORD flags, FT_HANDLE* handle) {
  Locked locked;
  StartOnce();
  const FT_HANDLE fresh = NewHandle();
  const sim::Status status = g_device.Open(static_cast<const char*>(arg), flags,
                                           handle != nullptr, HandleValue(fresh));
  if (status == sim::Status::kOk) {
    *handle = fresh;
  } else if (fresh != nullptr) {
    HeapFree(GetProcessHeap(), 0, fresh);
  }
  Log("FT_OpenEx description=" + OpenArgument(arg, flags) + " flags=" + std::to_string(flags) +
      Status(status));
  return Answer(status);
}

FT_STATUS WINAPI FT_ResetDevice(FT_HANDLE handle) {
  Locked locked;
  const sim::Status status = Use(Call::ResetDevice, handle);
  Log("FT_ResetDevice" + Status(status));
  return Answer(status);
}

FT_STATUS WINAPI FT_SetDivisor(FT_HANDLE handle, USHORT divisor) {
  Locked locked;
  const sim::Status status = Use(Call::SetDivisor, handle);
  Log("FT_SetDivisor divisor=" + std::to_string(divisor) + Status(status));
  return Answer(status);
}

FT_STATUS WINAPI FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode) {
  Locked locked;
  const sim::Status status = Use(Call::SetBitMode, handle);
  Log("FT_SetBitMode mask=" + Hex2(mask) + " mode=" + std::to_string(mode) + Status(status));
  return Answer(status);
}

FT_STATUS WINAPI FT_Write(FT_HANDLE handle, LPVOID buffer, DWORD bytes_to_write,
                          LPDWORD bytes_written) {
  Locked locked;
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
  sim::Status status = Use(Call::Write, handle);
  if (status == sim::Status::kOk && bytes == nullptr && bytes_to_write > 0) {
    status = sim::Status::kIoError;
  }
  const bool sent = status == sim::Status::kOk;
  if (bytes_written != nullptr) *bytes_written = sent ? bytes_to_write : 0;

  std::string shown;
  if (bytes != nullptr) {
    for (DWORD i = 0; i < bytes_to_write; ++i) {
      if (i > 0) shown += ' ';
      shown += Hex2(bytes[i]);
    }
  }
  const std::string line =
      "FT_Write bytes=" + shown + " count=" + std::to_string(bytes_to_write) + Status(status);
  if (!sent || bytes_to_write == 0) {
    Log(line);
    return Answer(status);
  }
  // The window shows each byte at the time the log gives it.
  const long long now = sim::NowUnixMs();
  for (DWORD i = 0; i < bytes_to_write; ++i) g_history.Add(now, bytes[i]);
  // The pins end up holding the last byte; that is what the switch follows.
  const unsigned char last = bytes[bytes_to_write - 1];
  Log(line, "state " + sim::LogText(sim::DecodeControlByte(last)), now);
  return Answer(status);
}

FT_STATUS WINAPI FT_Close(FT_HANDLE handle) {
  Locked locked;
  StartOnce();
  const sim::Status status = g_device.Close(HandleValue(handle));
  Log("FT_Close" + Status(status));
  return Answer(status);
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
    InitializeCriticalSection(&g_lock);
    sim::WatchNotificationRegistrations();
    ReadSetup(instance);
  }
  // Nothing to undo at detach: the log is closed after every line, and the
  // simulator's threads end with the process.
  return TRUE;
}
