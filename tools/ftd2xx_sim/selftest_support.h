// What the cases of the simulator's self-test share: the driver as a client
// loads it, children started with their own SELVIX_SIM_* settings, and the
// reading of their lines in the log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "d2xx.h"

namespace selftest {

using d2xx::FT_HANDLE;
using d2xx::FT_STATUS;

// --- children ---------------------------------------------------------------

struct Driver : d2xx::Functions {
  HMODULE module = nullptr;
};

// Loads ftd2xx.dll from this program's folder and finds its six calls.
bool LoadDriver(Driver* driver);

// Exit code of a child whose driver said something impossible; g_bad counts
// such answers.
constexpr int kBadAnswer = 3;
extern int g_bad;

// The calls, printed; each checks that the handle or count it got agrees
// with the status.
FT_STATUS Open(const Driver& d, const char* description, DWORD flags, FT_HANDLE* handle);
FT_STATUS Write(const Driver& d, FT_HANDLE handle, std::vector<unsigned char> bytes);

// Appends `text` to a file (made when missing), as a test writes the control file.
bool AppendToFile(const std::wstring& path, const std::string& text);

// --- cases ------------------------------------------------------------------

struct Setting {
  const wchar_t* name;
  const wchar_t* value;  // null: not set
};

extern std::wstring g_shared_log;   // SELVIX_SIM_LOG for the cases that set it
extern std::wstring g_default_log;  // where the DLL logs without it
extern int g_failures;

std::wstring OwnFolder();
std::string Narrow(const std::wstring& wide);

// Prints the check and counts it in g_failures when it fails.
void Check(bool ok, const std::string& what);

// Starts this program as a child with `arguments` and `settings` (the five
// SELVIX_SIM_* variables not named there are removed); `run` gets its
// "<pid> <created>" (process_run.h).
HANDLE StartChild(const std::wstring& arguments, const std::vector<Setting>& settings,
                  std::string* run);
DWORD WaitChild(HANDLE process);

// The control file beside a log "....log": "....control".
std::wstring ControlBeside(const std::wstring& log);

std::vector<std::string> ReadLines(const std::wstring& path);

// "<pid> <created>" of a log line "<ms> <pid> <created> <body>"; empty for
// a line of another form.
std::string RunOfLine(const std::string& line);

// The bodies of the lines of the run `run` ("<pid> <created>"), checking
// that every line in the file has the "<ms> <pid> <created> <body>" form with
// a time inside [from_ms, to_ms].
std::vector<std::string> BodiesOf(const std::vector<std::string>& lines, const std::string& run,
                                  long long from_ms, long long to_ms);

// Checks that `got` are the lines `want`; a wanted line ending in '*' stands
// for every line that starts with what comes before it.
void CompareBodies(const std::vector<std::string>& got, const std::vector<std::string>& want);

long long NowMs();

// One child with `arguments` and `settings`, its lines in `log` compared
// with `want`; returns them. The log and the control file beside it are
// removed first; `control`, when given, is written into the control file
// before the child starts.
std::vector<std::string> RunCase(const char* name, const std::wstring& arguments,
                                 const std::vector<Setting>& settings, const std::wstring& log,
                                 const std::vector<std::string>& want,
                                 const char* control = nullptr);

std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& tail);

// A client's lines where nothing answers: "run selvix "USB <-> Serial"".
extern const std::vector<std::string> kNothingAttached;

}  // namespace selftest
