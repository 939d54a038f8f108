#include "sim_control.h"

#include <windows.h>

#include <vector>

#include "device_change.h"
#include "simulator.h"
#include "sim_window.h"

namespace sim {

namespace {

constexpr DWORD kPollMs = 100;
constexpr DWORD kMostReadAtOnce = 64 * 1024;

// Set before the thread starts; afterwards the thread's own.
std::wstring g_path;
unsigned long long g_offset = 0;  // bytes of the file carried out so far

// The window's requests, guarded by g_requests_lock; g_wake tells the thread.
CRITICAL_SECTION g_requests_lock;
std::vector<Command> g_requests;
HANDLE g_wake = nullptr;

// The complete lines added to the control file since the last look. A file
// that was removed, or is shorter than what was carried out, is a new one:
// it is read from its start.
std::vector<std::string> NewLines() {
  std::vector<std::string> lines;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(g_path.c_str(), GetFileExInfoStandard, &data)) {
    g_offset = 0;
    return lines;
  }
  const unsigned long long size =
      (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  if (size < g_offset) g_offset = 0;
  if (size == g_offset) return lines;

  HANDLE file = CreateFileW(g_path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(g_offset);
  const unsigned long long left = size - g_offset;
  std::string text(left < kMostReadAtOnce ? static_cast<std::size_t>(left) : kMostReadAtOnce, '\0');
  DWORD got = 0;
  if (SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
      ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr)) {
    text.resize(got);
    g_offset += TakeCompleteLines(text, &lines);
  }
  CloseHandle(file);
  return lines;
}

// Carries out one command; `tell`: whether the windows are told of a change.
void Carry(const ReadLine& read, const std::string& said, const char* source, bool tell) {
  if (!read.command && read.error.empty()) return;
  const DeviceChange change = ApplyAndLog(read, said, source);
  if (change != DeviceChange::kNone) {
    LogSimLine(read.command->quiet ? "device-change none sent (quiet)"
               : tell              ? TellWindows(change)
                                   : "device-change none sent (before the first driver call)");
  }
  RefreshWindow();
}

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

void CarryNewLines(bool tell) {
  for (const std::string& line : NewLines()) {
    Carry(ParseCommand(line), WithoutLineEnd(line), "control", tell);
  }
}

std::vector<Command> TakeRequests() {
  EnterCriticalSection(&g_requests_lock);
  std::vector<Command> requests;
  requests.swap(g_requests);
  LeaveCriticalSection(&g_requests_lock);
  return requests;
}

DWORD WINAPI ControlThread(LPVOID) {
  for (;;) {
    WaitForSingleObject(g_wake, kPollMs);
    for (const Command& command : TakeRequests()) {
      Carry(ReadLine{command, std::string()}, CommandText(command), "window", true);
    }
    CarryNewLines(true);
  }
}

}  // namespace

void StartControl(const std::wstring& path) {
  InitializeCriticalSection(&g_requests_lock);
  g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_path = path;
  CarryNewLines(false);
  StartPinnedThread(ControlThread, nullptr);
}

void RequestFromWindow(const Command& command) {
  EnterCriticalSection(&g_requests_lock);
  g_requests.push_back(command);
  LeaveCriticalSection(&g_requests_lock);
  if (g_wake) SetEvent(g_wake);
}

}  // namespace sim
