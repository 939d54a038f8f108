// Checks the switch simulator (ftd2xx.dll beside this program) the way a
// client uses it: LoadLibrary, GetProcAddress, then the driver calls.
//
//   sim_selftest                 run every case; exit code 0 when all pass
//   sim_selftest CASE...         run only the named cases
//   sim_selftest run DESC OTHER [HOLD_MS]  (child) the scripted call sequence
//   sim_selftest burst N         (child) open, N writes, close
//   sim_selftest replug CONTROL  (child) the cable pulled and plugged (selftest_replug.cpp)
//   sim_selftest buttons CONTROL (child) the same through the window's buttons
//
// Each case starts children with its own SELVIX_SIM_* settings (the DLL reads
// them when it loads) and compares the child's lines in the log, found by its
// run (its process id and creation time), with what the case expects.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d2xx.h"
#include "selftest_replug.h"
#include "selftest_support.h"

namespace selftest {
namespace {

// --- children ---------------------------------------------------------------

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

// A tag given is the run's first line; one that is not a tag is an error
// line instead, and the run goes on.
void CaseTagged() {
  RunCase("tagged (SELVIX_SIM_TAG)", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_TAG", L"e2e-12.run_3"}},
          g_shared_log,
          Joined(Joined({"sim run tag=e2e-12.run_3"}, OpenedLines("selvix", "USB <-> Serial")),
                 kNormalRest));
  const std::wstring too_long(65, L'a');
  for (const wchar_t* bad : {L"two words", L"a\"quote", too_long.c_str()}) {
    RunCase("not a tag", L"run selvix \"USB <-> Serial\"",
            {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_TAG", bad}}, g_shared_log,
            Joined(Joined({"sim error SELVIX_SIM_TAG: not a tag (letters, digits, '.', '-', '_'; "
                           "1 to 64)"},
                          OpenedLines("selvix", "USB <-> Serial")),
                   kNormalRest));
  }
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
  std::string runs[2];
  HANDLE children[2];
  HANDLE ready = CreateSemaphoreW(nullptr, 0, 2, kReadyName);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, kGoName);
  for (int i = 0; i < 2; ++i) {
    children[i] = StartChild(L"burst " + std::to_wstring(writes), settings, &runs[i]);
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
    const std::string run = RunOfLine(line);
    if (!previous.empty() && run != previous) ++turns;
    previous = run;
  }
  std::printf("  (the two processes took turns %d times in the file)\n", turns);
  Check(runs[0] != runs[1], "the two children are two runs");
  for (const std::string& run : runs) {
    CompareBodies(BodiesOf(lines, run, from, NowMs() + 2000), want);
  }
}

struct NamedCase {
  const char* name;
  void (*run)();
};

const NamedCase kCases[] = {
    {"default", CaseDefault}, {"faults", CaseFaults}, {"serial", CaseSerial},
    {"none", CaseNone},       {"empty", CaseEmpty},   {"two", CaseTwoProcesses},
    {"tagged", CaseTagged},
    {"window", CaseWindow},   {"replayed", CaseReplayed}, {"replug", CaseReplug},
    {"replug-window", CaseReplugWindow}, {"buttons", CaseButtons},
};

}  // namespace
}  // namespace selftest

int main(int argc, char** argv) {
  using namespace selftest;
  if (argc >= 3 && std::string(argv[1]) == "replug") return ReplugChild(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "buttons") return ButtonsChild(argv[2]);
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
