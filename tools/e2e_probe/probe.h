// What the probe's modules share: failures, a command's arguments, and the
// few window and process helpers more than one module needs. Each module
// (windows.cpp, menu.cpp, registry.cpp, pixels.cpp, processes_files.cpp,
// accessibility.cpp)
// implements its commands; probe.cpp holds the one table of them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "json_writer.h"

namespace probe {

// A command that cannot be carried out; answered as {"ok":false,"error":...}.
struct Failure {
  std::wstring message;
};

[[noreturn]] inline void Fail(const std::wstring& message) { throw Failure{message}; }

inline std::wstring ErrorText(DWORD error) { return L"error " + std::to_wstring(error); }

// A command's words after its name.
struct Args {
  std::vector<std::wstring> positional;
  DWORD pid = 0;                  // --pid P (0: any)
  long long wait_ms = 0;          // --wait MS
  std::vector<std::wstring> env;  // --env NAME=VALUE, any number
};

long long ParseNumber(const std::wstring& text);
HWND ParseHandle(const std::wstring& text);

constexpr UINT kSendTimeoutMs = 5000;

// windows.cpp
std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);
bool StyleVisible(HWND window);
std::vector<HWND> ChildWindows(HWND parent);
HWND MainWindow(DWORD pid);        // the one main window to act on
std::vector<HWND> BoxButtons(HWND box);
HWND BoxIconControl(HWND box);     // null when the box shows no icon

// processes_files.cpp
std::vector<DWORD> SelvixPids();
void DescribePids(const std::vector<DWORD>& pids, Json* json);
// "selvix_runs": "<pid> <created>" of each selvix.exe, as the simulator's
// log tells its runs apart.
void DescribeRuns(Json* json);

// The commands, by module; see the table in probe.cpp for their words.
void SnapshotCommand(const Args& args, Json* json);
void BoxesCommand(const Args& args, Json* json);
void PressCommand(const Args& args, Json* json);
void DialogTextCommand(const Args& args, Json* json);
void WindowCommand(const Args& args, Json* json);
void ClickCommand(const Args& args, Json* json);
void MenuItemCommand(const Args& args, Json* json);
void DpiChangedCommand(const Args& args, Json* json);
void CloseCommand(const Args& args, Json* json);
void SysCommandCommand(const Args& args, Json* json);
void EndSessionCommand(const Args& args, Json* json);
void SendTopCommand(const Args& args, Json* json);
void CopyDataCommand(const Args& args, Json* json);
void PostTopCommand(const Args& args, Json* json);
void TryHotkeyCommand(const Args& args, Json* json);
void HoldHotkeyCommand(const Args& args, Json* json);
void ReleaseHotkeysCommand(const Args& args, Json* json);

void MenuCommand(const Args& args, Json* json);

void RegGetCommand(const Args& args, Json* json);
void RegListCommand(const Args& args, Json* json);
void RegSetCommand(const Args& args, Json* json);
void RegDeleteKeyCommand(const Args& args, Json* json);
void RegDeleteValueCommand(const Args& args, Json* json);

void BoxStyleCommand(const Args& args, Json* json);

void AccessibilityCommand(const Args& args, Json* json);
void AccessibleFocusCommand(const Args& args, Json* json);
void AccessibleDefaultActionCommand(const Args& args, Json* json);
void WinEventsCommand(const Args& args, Json* json);
void KeysCommand(const Args& args, Json* json);
void BoxKeysCommand(const Args& args, Json* json);
void TypeCommand(const Args& args, Json* json);

void PsCommand(const Args& args, Json* json);
void KillSelvixCommand(const Args& args, Json* json);
void FoldersCommand(const Args& args, Json* json);
void ComputerCommand(const Args& args, Json* json);
void FileAttrsCommand(const Args& args, Json* json);
void SetFileAttrsCommand(const Args& args, Json* json);
void LaunchCommand(const Args& args, Json* json);
void HoldObjectCommand(const Args& args, Json* json);
void ReleaseObjectCommand(const Args& args, Json* json);
void SectionCommand(const Args& args, Json* json);
void ProcessCommand(const Args& args, Json* json);

}  // namespace probe
