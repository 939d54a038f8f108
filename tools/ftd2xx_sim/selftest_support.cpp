#include "selftest_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "process_run.h"

namespace selftest {

std::wstring g_shared_log;
std::wstring g_default_log;
int g_failures = 0;
int g_bad = 0;

std::wstring OwnFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, length);
  path.erase(path.find_last_of(L"\\/") + 1);
  return path;
}

std::string Narrow(const std::wstring& wide) {
  std::string text;
  for (wchar_t c : wide) text += c < 0x80 ? static_cast<char>(c) : '?';
  return text;
}

namespace {

void ReportMissing(const char* name) { std::printf("missing export %s\n", name); }

}  // namespace

bool LoadDriver(Driver* driver) {
  driver->module = LoadLibraryW((OwnFolder() + L"ftd2xx.dll").c_str());
  if (!driver->module) {
    std::printf("LoadLibrary failed: %lu\n", GetLastError());
    return false;
  }
  return d2xx::Resolve(driver->module, *driver, ReportMissing);
}

FT_STATUS Open(const Driver& d, const char* description, DWORD flags, FT_HANDLE* handle) {
  FT_HANDLE got = nullptr;
  const FT_STATUS status = d.openEx(const_cast<char*>(description), flags, &got);
  std::printf("FT_OpenEx(\"%s\", %lu) -> %lu\n", description, flags, status);
  if ((status == d2xx::FT_OK) != (got != nullptr)) ++g_bad;
  if (status == d2xx::FT_OK) *handle = got;
  return status;
}

FT_STATUS Write(const Driver& d, FT_HANDLE handle, std::vector<unsigned char> bytes) {
  DWORD written = 12345;
  const DWORD count = static_cast<DWORD>(bytes.size());
  const FT_STATUS status = d.write(handle, bytes.data(), count, &written);
  std::printf("FT_Write(%lu bytes) -> %lu, written %lu\n", count, status, written);
  if (written != (status == d2xx::FT_OK ? count : 0)) ++g_bad;
  return status;
}

void Check(bool ok, const std::string& what) {
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++g_failures;
}

// Starts this program as a child with `arguments` and `settings` (the five
// SELVIX_SIM_* variables not named there are removed).
HANDLE StartChild(const std::wstring& arguments, const std::vector<Setting>& settings,
                  std::string* run) {
  const wchar_t* const names[] = {L"SELVIX_SIM_DEVICE", L"SELVIX_SIM_FAIL", L"SELVIX_SIM_LOG",
                                  L"SELVIX_SIM_WINDOW", L"SELVIX_SIM_TAG"};
  for (const wchar_t* name : names) SetEnvironmentVariableW(name, nullptr);
  for (const Setting& setting : settings) SetEnvironmentVariableW(setting.name, setting.value);

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::printf("CreateProcess failed: %lu\n", GetLastError());
    return nullptr;
  }
  CloseHandle(process.hThread);
  *run = sim::RunOf(process.hProcess, process.dwProcessId);
  return process.hProcess;
}

DWORD WaitChild(HANDLE process) {
  DWORD code = 99;
  if (WaitForSingleObject(process, 300000) != WAIT_OBJECT_0) {
    TerminateProcess(process, 98);
    WaitForSingleObject(process, 10000);
  }
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return lines;
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();  // a cut-off last line
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string RunOfLine(const std::string& line) {
  const std::size_t first = line.find(' ');
  const std::size_t third = first == std::string::npos ? first : line.find(' ', first + 1);
  const std::size_t end = third == std::string::npos ? third : line.find(' ', third + 1);
  return end == std::string::npos ? std::string() : line.substr(first + 1, end - first - 1);
}

// The bodies of the lines of the run `run`, checking that every line in the
// file has the "<ms> <pid> <created> <body>" form with a time inside
// [from_ms, to_ms].
std::vector<std::string> BodiesOf(const std::vector<std::string>& lines, const std::string& run,
                                  long long from_ms, long long to_ms) {
  std::vector<std::string> bodies;
  int malformed = 0;
  long long last_ms = 0;
  bool in_order = true;
  for (const std::string& line : lines) {
    const std::size_t first = line.find(' ');
    const std::string of = RunOfLine(line);
    const std::size_t blank = of.find(' ');
    if (of.empty() || !AllDigits(line.substr(0, first)) || !AllDigits(of.substr(0, blank)) ||
        !AllDigits(of.substr(blank + 1)) || of.substr(blank + 1) == "0") {
      std::printf("  malformed line: %s\n", line.c_str());
      ++malformed;
      continue;
    }
    const long long ms = std::atoll(line.substr(0, first).c_str());
    if (ms < from_ms || ms > to_ms) {
      std::printf("  time out of range: %s\n", line.c_str());
      ++malformed;
    }
    if (of != run) continue;
    if (ms < last_ms) in_order = false;
    last_ms = ms;
    bodies.push_back(line.substr(first + 1 + of.size() + 1));
  }
  Check(malformed == 0,
        "every line is \"<ms> <pid> <created> ...\" with a current time and a creation time");
  Check(in_order, "times of one process never go back");
  return bodies;
}

void CompareBodies(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  bool same = got.size() == want.size();
  for (std::size_t i = 0; i < got.size() || i < want.size(); ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)";
    const std::string w = i < want.size() ? want[i] : "(none)";
    const bool prefix = !w.empty() && w.back() == '*';
    if (prefix ? g.compare(0, w.size() - 1, w, 0, w.size() - 1) != 0 : g != w) {
      std::printf("  line %u: got  %s\n          want %s\n", static_cast<unsigned>(i + 1),
                  g.c_str(), w.c_str());
      same = false;
    }
  }
  Check(same, "the process's log lines are the expected ones");
}

long long NowMs() { return static_cast<long long>(std::time(nullptr)) * 1000; }

std::wstring ControlBeside(const std::wstring& log) {
  return log.substr(0, log.size() - 4) + L".control";
}

bool AppendToFile(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                  written == text.size();
  CloseHandle(file);
  return ok;
}

std::vector<std::string> RunCase(const char* name, const std::wstring& arguments,
                                 const std::vector<Setting>& settings, const std::wstring& log,
                                 const std::vector<std::string>& want, const char* control) {
  std::printf("case %s\n", name);
  DeleteFileW(log.c_str());
  DeleteFileW(ControlBeside(log).c_str());
  if (control != nullptr) Check(AppendToFile(ControlBeside(log), control), "control file written");
  const long long from = NowMs() - 2000;
  std::string run;
  HANDLE child = StartChild(arguments, settings, &run);
  if (!child) {
    Check(false, "child started");
    return {};
  }
  Check(WaitChild(child) == 0, "child ran to the end, every answer consistent");
  const std::vector<std::string> lines = ReadLines(log);
  const std::vector<std::string> bodies = BodiesOf(lines, run, from, NowMs() + 2000);
  CompareBodies(bodies, want);
  return bodies;
}

std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const std::vector<std::string> kNothingAttached = {
    "FT_OpenEx description=\"USB <-> Serial\" flags=2 -> 2",
    "FT_OpenEx description=\"selvix\" flags=1 -> 2",
    "FT_OpenEx description=\"selvix\" flags=2 -> 2",
    "FT_Write bytes=FF count=1 -> 1",
    "FT_Close -> 1",
};

}  // namespace selftest
