// Checks the switch simulator (ftd2xx.dll beside this program) the way a
// client uses it: LoadLibrary, GetProcAddress, then the driver calls.
//
//   sim_selftest                 run every case; exit code 0 when all pass
//   sim_selftest CASE...         run only the named cases
//   sim_selftest run DESC OTHER [HOLD_MS]  (child) the scripted call sequence
//   sim_selftest burst N         (child) open, N writes, close
//
// Each case starts children with its own SELVIX_SIM_* settings (the DLL reads
// them when it loads) and compares the child's lines in the log, found by its
// process id, with what the case expects.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "d2xx.h"

namespace {

using d2xx::FT_HANDLE;
using d2xx::FT_STATUS;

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

// --- children ---------------------------------------------------------------

struct Driver : d2xx::Functions {
  HMODULE module = nullptr;
};

void ReportMissing(const char* name) { std::printf("missing export %s\n", name); }

bool LoadDriver(Driver* driver) {
  driver->module = LoadLibraryW((OwnFolder() + L"ftd2xx.dll").c_str());
  if (!driver->module) {
    std::printf("LoadLibrary failed: %lu\n", GetLastError());
    return false;
  }
  return d2xx::Resolve(driver->module, *driver, ReportMissing);
}

// Exit code of a child whose driver said something impossible.
constexpr int kBadAnswer = 3;
int g_bad = 0;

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

int RunChild(const char* description, const char* other, DWORD hold_ms) {
  Driver d;
  if (!LoadDriver(&d)) return 2;
  FT_HANDLE handle = nullptr;
  Open(d, other, d2xx::FT_OPEN_BY_DESCRIPTION, &handle);
  Open(d, description, 1, &handle);
  if (Open(d, description, d2xx::FT_OPEN_BY_DESCRIPTION, &handle) != d2xx::FT_OK) {
    Write(d, handle, {0xFF});
    std::printf("FT_Close -> %lu\n", d.close(handle));
  } else {
    FT_HANDLE second = nullptr;
    Open(d, description, d2xx::FT_OPEN_BY_DESCRIPTION, &second);
    int not_ours = 0;
    std::printf("FT_ResetDevice(wrong) -> %lu\n", d.resetDevice(&not_ours));
    std::printf("FT_ResetDevice -> %lu\n", d.resetDevice(handle));
    std::printf("FT_SetDivisor -> %lu\n", d.setDivisor(handle, 2048));
    std::printf("FT_SetBitMode -> %lu\n", d.setBitMode(handle, 0xFF, 1));
    Write(d, handle, {0xFF});
    Write(d, handle, {0xC0, 0xEB});
    Write(d, &not_ours, {0xDC});
    Write(d, handle, {0xDC});
    Sleep(hold_ms);  // time to look at the simulator's window, if it has one
    std::printf("FT_Close -> %lu\n", d.close(handle));
    Write(d, handle, {0xFF});
    std::printf("FT_SetDivisor -> %lu\n", d.setDivisor(handle, 7));
    std::printf("FT_Close -> %lu\n", d.close(handle));
  }
  // A host may free the driver while the simulator's window is still up.
  FreeLibrary(d.module);
  Sleep(100);
  return g_bad ? kBadAnswer : 0;
}

const unsigned char kBurstBytes[] = {0xFF, 0xEB, 0xDC, 0xC0};
const wchar_t kReadyName[] = L"SelvixSimSelftestReady";
const wchar_t kGoName[] = L"SelvixSimSelftestGo";

int BurstChild(int writes) {
  Driver d;
  if (!LoadDriver(&d)) return 2;
  FT_HANDLE handle = nullptr;
  if (Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &handle) != d2xx::FT_OK) return 4;
  // Tell the parent we are ready, then start writing together with the other child.
  HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, kReadyName);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, kGoName);
  if (ready) ReleaseSemaphore(ready, 1, nullptr);
  if (go) WaitForSingleObject(go, 60000);
  for (int i = 0; i < writes; ++i) {
    unsigned char byte = kBurstBytes[i % 4];
    DWORD written = 0;
    if (d.write(handle, &byte, 1, &written) != d2xx::FT_OK || written != 1) return 5;
  }
  return d.close(handle) == d2xx::FT_OK ? 0 : 6;
}

// --- cases ------------------------------------------------------------------

struct Setting {
  const wchar_t* name;
  const wchar_t* value;  // null: not set
};

std::wstring g_shared_log;   // SELVIX_SIM_LOG for the cases that set it
std::wstring g_default_log;  // where the DLL logs without it
int g_failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("  %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++g_failures;
}

// Starts this program as a child with `arguments` and `settings` (the four
// SELVIX_SIM_* variables not named there are removed).
HANDLE StartChild(const std::wstring& arguments, const std::vector<Setting>& settings,
                  DWORD* pid) {
  const wchar_t* const names[] = {L"SELVIX_SIM_DEVICE", L"SELVIX_SIM_FAIL", L"SELVIX_SIM_LOG",
                                  L"SELVIX_SIM_WINDOW"};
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
  *pid = process.dwProcessId;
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

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The bodies of the lines of process `pid`, checking that every line in the
// file has the "<ms> <pid> <body>" form with a time inside [from_ms, to_ms].
std::vector<std::string> BodiesOf(const std::vector<std::string>& lines, DWORD pid,
                                  long long from_ms, long long to_ms) {
  std::vector<std::string> bodies;
  const std::string wanted = std::to_string(pid);
  int malformed = 0;
  long long last_ms = 0;
  bool in_order = true;
  for (const std::string& line : lines) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || !AllDigits(line.substr(0, first)) ||
        !AllDigits(line.substr(first + 1, second - first - 1))) {
      std::printf("  malformed line: %s\n", line.c_str());
      ++malformed;
      continue;
    }
    const long long ms = std::atoll(line.substr(0, first).c_str());
    if (ms < from_ms || ms > to_ms) {
      std::printf("  time out of range: %s\n", line.c_str());
      ++malformed;
    }
    if (line.substr(first + 1, second - first - 1) != wanted) continue;
    if (ms < last_ms) in_order = false;
    last_ms = ms;
    bodies.push_back(line.substr(second + 1));
  }
  Check(malformed == 0, "every line is \"<ms> <pid> ...\" with a current time");
  Check(in_order, "times of one process never go back");
  return bodies;
}

void CompareBodies(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  bool same = got.size() == want.size();
  for (std::size_t i = 0; i < got.size() || i < want.size(); ++i) {
    const std::string g = i < got.size() ? got[i] : "(none)";
    const std::string w = i < want.size() ? want[i] : "(none)";
    if (g != w) {
      std::printf("  line %u: got  %s\n          want %s\n", static_cast<unsigned>(i + 1),
                  g.c_str(), w.c_str());
      same = false;
    }
  }
  Check(same, "the process's log lines are the expected ones");
}

long long NowMs() { return static_cast<long long>(std::time(nullptr)) * 1000; }

// One child running the scripted sequence.
void RunCase(const char* name, const std::wstring& arguments, const std::vector<Setting>& settings,
             const std::wstring& log, const std::vector<std::string>& want) {
  std::printf("case %s\n", name);
  DeleteFileW(log.c_str());
  const long long from = NowMs() - 2000;
  DWORD pid = 0;
  HANDLE child = StartChild(arguments, settings, &pid);
  if (!child) {
    Check(false, "child started");
    return;
  }
  Check(WaitChild(child) == 0, "child ran to the end, every answer consistent");
  const std::vector<std::string> lines = ReadLines(log);
  CompareBodies(BodiesOf(lines, pid, from, NowMs() + 2000), want);
}

std::vector<std::string> OpenedLines(const std::string& description, const std::string& other) {
  return {
      "FT_OpenEx description=\"" + other + "\" flags=2 -> 2",
      "FT_OpenEx description=\"" + description + "\" flags=1 -> 2",
      "FT_OpenEx description=\"" + description + "\" flags=2 -> 0",
      "FT_OpenEx description=\"" + description + "\" flags=2 -> 2",
      "FT_ResetDevice -> 1",
      "FT_ResetDevice -> 0",
  };
}

std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const std::vector<std::string> kNormalRest = {
    "FT_SetDivisor divisor=2048 -> 0",
    "FT_SetBitMode mask=FF mode=1 -> 0",
    "FT_Write bytes=FF count=1 -> 0",
    "state A=input 1 connected B=input 1 connected",
    "FT_Write bytes=C0 EB count=2 -> 0",
    "state A=input 2 connected B=input 3 connected",
    "FT_Write bytes=DC count=1 -> 1",
    "FT_Write bytes=DC count=1 -> 0",
    "state A=input 3 disconnected B=input 2 connected",
    "FT_Close -> 0",
    "FT_Write bytes=FF count=1 -> 1",
    "FT_SetDivisor divisor=7 -> 1",
    "FT_Close -> 1",
};

const std::vector<std::string> kNothingAttached = {
    "FT_OpenEx description=\"USB <-> Serial\" flags=2 -> 2",
    "FT_OpenEx description=\"selvix\" flags=1 -> 2",
    "FT_OpenEx description=\"selvix\" flags=2 -> 2",
    "FT_Write bytes=FF count=1 -> 1",
    "FT_Close -> 1",
};

void CaseDefault() {
  RunCase("default (selvix attached)", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}}, g_shared_log,
          Joined(OpenedLines("selvix", "USB <-> Serial"), kNormalRest));
}

void CaseWindow() {
  RunCase("window (SELVIX_SIM_WINDOW=1)", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_WINDOW", L"1"}},
          g_shared_log, Joined(OpenedLines("selvix", "USB <-> Serial"), kNormalRest));
}

void CaseFaults() {
  RunCase("faults (FT_Write:2, FT_Close)", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_FAIL", L"FT_Write:2, FT_Close"}},
          g_shared_log,
          Joined(OpenedLines("selvix", "USB <-> Serial"),
                 {
                     "FT_SetDivisor divisor=2048 -> 0",
                     "FT_SetBitMode mask=FF mode=1 -> 0",
                     "FT_Write bytes=FF count=1 -> 0",
                     "state A=input 1 connected B=input 1 connected",
                     "FT_Write bytes=C0 EB count=2 -> 4",
                     "FT_Write bytes=DC count=1 -> 4",
                     "FT_Write bytes=DC count=1 -> 4",
                     "FT_Close -> 4",
                     "FT_Write bytes=FF count=1 -> 4",
                     "FT_SetDivisor divisor=7 -> 0",  // the failed close left it open
                     "FT_Close -> 4",
                 }));
}

void CaseSerial() {
  RunCase("serial description, FT_SetDivisor failing, a bad entry", L"run \"USB <-> Serial\" selvix",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()},
           {L"SELVIX_SIM_DEVICE", L"USB <-> Serial"},
           {L"SELVIX_SIM_FAIL", L"FT_SetDivisor,FT_Bogus:2"}},
          g_shared_log,
          Joined(Joined({"sim error SELVIX_SIM_FAIL: unknown call in \"FT_Bogus:2\""},
                        OpenedLines("USB <-> Serial", "selvix")),
                 {
                     "FT_SetDivisor divisor=2048 -> 4",
                     "FT_SetBitMode mask=FF mode=1 -> 0",
                     "FT_Write bytes=FF count=1 -> 0",
                     "state A=input 1 connected B=input 1 connected",
                     "FT_Write bytes=C0 EB count=2 -> 0",
                     "state A=input 2 connected B=input 3 connected",
                     "FT_Write bytes=DC count=1 -> 1",
                     "FT_Write bytes=DC count=1 -> 0",
                     "state A=input 3 disconnected B=input 2 connected",
                     "FT_Close -> 0",
                     "FT_Write bytes=FF count=1 -> 1",
                     "FT_SetDivisor divisor=7 -> 4",
                     "FT_Close -> 1",
                 }));
}

void CaseNone() {
  RunCase("none attached, default log beside the DLL", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_DEVICE", L"none"}}, g_default_log, kNothingAttached);
}

void CaseEmpty() {
  RunCase("empty SELVIX_SIM_DEVICE", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_DEVICE", L""}}, g_shared_log,
          kNothingAttached);
}

void CaseTwoProcesses() {
  std::printf("case two processes sharing the log\n");
  DeleteFileW(g_shared_log.c_str());
  const int writes = 200;
  const long long from = NowMs() - 2000;
  const std::vector<Setting> settings = {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}};
  DWORD pids[2] = {};
  HANDLE children[2];
  HANDLE ready = CreateSemaphoreW(nullptr, 0, 2, kReadyName);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, kGoName);
  for (int i = 0; i < 2; ++i) {
    children[i] = StartChild(L"burst " + std::to_wstring(writes), settings, &pids[i]);
  }
  for (int i = 0; i < 2; ++i) WaitForSingleObject(ready, 60000);
  SetEvent(go);
  for (HANDLE child : children) {
    Check(child != nullptr && WaitChild(child) == 0, "child wrote every byte");
  }
  const char* const states[] = {
      "state A=input 1 connected B=input 1 connected",
      "state A=input 2 connected B=input 3 connected",
      "state A=input 3 disconnected B=input 2 connected",
      "state A=input 4 disconnected B=input 4 disconnected",
  };
  std::vector<std::string> want = {"FT_OpenEx description=\"selvix\" flags=2 -> 0"};
  for (int i = 0; i < writes; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "FT_Write bytes=%02X count=1 -> 0", kBurstBytes[i % 4]);
    want.push_back(line);
    want.push_back(states[i % 4]);
  }
  want.push_back("FT_Close -> 0");
  CloseHandle(ready);
  CloseHandle(go);
  const std::vector<std::string> lines = ReadLines(g_shared_log);
  Check(lines.size() == 2 * want.size(), "the file holds both processes' lines, no more");
  int turns = 0;
  std::string previous;
  for (const std::string& line : lines) {
    const std::size_t first = line.find(' ');
    const std::string pid = line.substr(first + 1, line.find(' ', first + 1) - first - 1);
    if (!previous.empty() && pid != previous) ++turns;
    previous = pid;
  }
  std::printf("  (the two processes took turns %d times in the file)\n", turns);
  for (DWORD pid : pids) CompareBodies(BodiesOf(lines, pid, from, NowMs() + 2000), want);
}

struct NamedCase {
  const char* name;
  void (*run)();
};

const NamedCase kCases[] = {
    {"default", CaseDefault}, {"faults", CaseFaults}, {"serial", CaseSerial},
    {"none", CaseNone},       {"empty", CaseEmpty},   {"two", CaseTwoProcesses},
    {"window", CaseWindow},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "run") {
    return RunChild(argv[2], argv[3], argc >= 5 ? static_cast<DWORD>(std::atol(argv[4])) : 0);
  }
  if (argc >= 3 && std::string(argv[1]) == "burst") return BurstChild(std::atoi(argv[2]));

  const std::wstring folder = OwnFolder();
  g_shared_log = folder + L"selftest-shared.log";
  g_default_log = folder + L"ftd2xx-sim.log";
  std::printf("logs: %s, %s\n", Narrow(g_shared_log).c_str(), Narrow(g_default_log).c_str());
  int ran = 0;
  for (const NamedCase& c : kCases) {
    bool wanted = argc == 1;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::string(argv[i]) == c.name;
    if (!wanted) continue;
    c.run();
    ++ran;
  }
  if (ran == 0) {
    std::printf("no such case\n");
    return 2;
  }
  std::printf("%d case(s), %d failure(s)\n", ran, g_failures);
  return g_failures == 0 ? 0 : 1;
}
