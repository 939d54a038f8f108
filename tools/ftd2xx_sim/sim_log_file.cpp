#include "sim_log_file.h"

#include <windows.h>

#include "process_run.h"

namespace sim {

namespace {

// Set once, read-only afterwards.
std::wstring g_log_path;
std::string g_run = "0 0";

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

}  // namespace

void SetLogPath(const std::wstring& path) { g_log_path = path; }

void SetRun() { g_run = RunOf(GetCurrentProcess(), GetCurrentProcessId()); }

long long NowUnixMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks =
      (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const unsigned long long unix_epoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns
  return static_cast<long long>(ticks >= unix_epoch ? (ticks - unix_epoch) / 10000 : 0);
}

std::string LinePrefix(long long ms) {
  return std::to_string(ms) + " " + g_run + " ";
}

// The file is opened for appending only and closed again each time.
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

}  // namespace sim
