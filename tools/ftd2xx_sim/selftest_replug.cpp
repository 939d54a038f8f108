#include "selftest_replug.h"

#include <windows.h>
#include <dbt.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "d2xx.h"
#include "process_run.h"
#include "selftest_support.h"

namespace selftest {

namespace {

// --- the client's windows -----------------------------------------------------

// GUID_DEVINTERFACE_USB_DEVICE {A5DCBF10-6530-11D2-901F-00C04FB951ED}.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr wchar_t kTopClass[] = L"SelftestTop";
constexpr wchar_t kMessageOnlyClass[] = L"SelftestMessageOnly";
constexpr DWORD kWaitMs = 60000;

// A WM_DEVICECHANGE as one of the windows got it.
struct Received {
  char window;    // 'T' top-level, 'M' message-only
  WPARAM event;
  bool sent;      // sent, not posted
  bool data_ok;   // lParam as Windows gives it with that event
};

std::vector<Received> g_received;
HWND g_top = nullptr;
HWND g_message_only = nullptr;

// DBT_DEVNODES_CHANGED carries nothing; the others a whole
// DEV_BROADCAST_DEVICEINTERFACE_W of a USB device.
bool DataAsWindowsGivesIt(WPARAM event, LPARAM data) {
  if (event == DBT_DEVNODES_CHANGED) return data == 0;
  if (data == 0) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
  const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(data);
  const std::wstring name = device->dbcc_name;
  return IsEqualGUID(device->dbcc_classguid, kUsbDeviceInterface) &&
         name.rfind(L"\\\\?\\USB#VID_0403&PID_6001#", 0) == 0 &&
         header->dbch_size ==
             offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t);
}

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DEVICECHANGE) {
    g_received.push_back(Received{window == g_top ? 'T' : 'M', wparam, InSendMessage() != FALSE,
                                  DataAsWindowsGivesIt(wparam, lparam)});
    return TRUE;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A hidden top-level window (Windows tells hidden ones too) and a
// message-only one.
bool MakeWindows() {
  for (const wchar_t* name : {kTopClass, kMessageOnlyClass}) {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = Recording;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = name;
    if (!RegisterClassW(&window_class)) return false;
  }
  g_top = CreateWindowExW(0, kTopClass, L"selftest", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  g_message_only = CreateWindowExW(0, kMessageOnlyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
  return g_top != nullptr && g_message_only != nullptr;
}

// Both windows ask for USB devices' arrivals and removals, as a program
// does; once the driver is loaded, which watches who asked.
bool RegisterWindows() {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
  for (HWND window : {g_top, g_message_only}) {
    if (!RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE)) return false;
  }
  return true;
}

// Checks what each window got, in order, against `top` and `message_only`.
void CheckReceived(const std::vector<WPARAM>& top, const std::vector<WPARAM>& message_only) {
  std::vector<WPARAM> got_top;
  std::vector<WPARAM> got_message_only;
  for (const Received& r : g_received) {
    std::printf("window %c got WM_DEVICECHANGE 0x%04lX%s%s\n", r.window,
                static_cast<unsigned long>(r.event), r.sent ? "" : " POSTED",
                r.data_ok ? "" : " BAD DATA");
    (r.window == 'T' ? got_top : got_message_only).push_back(r.event);
    if (!r.sent || !r.data_ok) ++g_bad;
  }
  if (got_top != top || got_message_only != message_only) {
    std::printf("not the expected messages\n");
    ++g_bad;
  }
}

// --- waiting ----------------------------------------------------------------------

// Pumps this thread's messages (the simulator sends to its windows) until
// `done` holds; false when it did not within kWaitMs.
template <typename Done>
bool PumpUntil(Done done) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount() - start > kWaitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

std::wstring LogPath() {
  wchar_t path[MAX_PATH] = {};
  GetEnvironmentVariableW(L"SELVIX_SIM_LOG", path, MAX_PATH);
  return path;
}

// How many lines of this run in the log start with `head`.
int OwnLines(const std::string& head) {
  const std::string mine = sim::RunOf(GetCurrentProcess(), GetCurrentProcessId());
  int count = 0;
  for (const std::string& line : ReadLines(LogPath())) {
    const std::string run = RunOfLine(line);
    if (run == mine && line.compare(line.find(' ') + 1 + run.size() + 1, head.size(), head) == 0) {
      ++count;
    }
  }
  return count;
}

// What the simulator is to have done by now: command lines carried out
// (from `source`), device changes told, messages received.
struct Progress {
  const char* source;
  int commands = 0;
  int changes = 0;
  std::size_t messages = 0;
};

// Waits until the simulator has done `commands` more commands, `changes`
// more device changes and the windows got `messages` more messages.
bool Await(Progress* progress, int commands, int changes, std::size_t messages,
           bool (*also)() = nullptr) {
  progress->commands += commands;
  progress->changes += changes;
  progress->messages += messages;
  const std::string source = std::string("sim ") + progress->source + " ";
  const bool done = PumpUntil([&] {
    return g_received.size() >= progress->messages &&
           OwnLines(source) >= progress->commands &&
           OwnLines("sim device-change ") >= progress->changes && (also == nullptr || also());
  });
  if (!done) {
    std::printf("timed out: %d command(s), %d change(s), %u message(s) expected\n",
                progress->commands, progress->changes, static_cast<unsigned>(progress->messages));
    ++g_bad;
  }
  return done;
}

// Writes `lines` into the control file and waits as Await.
bool Command(const std::wstring& control, const char* lines, Progress* progress, int commands,
             int changes, std::size_t messages) {
  if (!AppendToFile(control, lines)) {
    std::printf("could not write the control file\n");
    ++g_bad;
    return false;
  }
  return Await(progress, commands, changes, messages);
}

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}

void Configure(const Driver& d, FT_HANDLE handle) {
  std::printf("FT_ResetDevice -> %lu\n", d.resetDevice(handle));
  std::printf("FT_SetDivisor -> %lu\n", d.setDivisor(handle, 2048));
  std::printf("FT_SetBitMode -> %lu\n", d.setBitMode(handle, 0xFF, 1));
}

constexpr WPARAM kRemoved = DBT_DEVICEREMOVECOMPLETE;
constexpr WPARAM kArrived = DBT_DEVICEARRIVAL;
constexpr WPARAM kNodes = DBT_DEVNODES_CHANGED;

// --- the window's buttons ------------------------------------------------------------

HWND g_simulator = nullptr;
HWND g_pull = nullptr;
HWND g_plug = nullptr;

bool FindSimulatorWindow() {
  HWND window = FindWindowW(L"SelvixSwitchSimulator", nullptr);
  DWORD pid = 0;
  if (window) GetWindowThreadProcessId(window, &pid);
  if (!window || pid != GetCurrentProcessId() || !IsWindowVisible(window)) return false;
  g_simulator = window;
  g_pull = FindWindowExW(window, nullptr, L"BUTTON", L"&Wyci\u0105gnij kabel USB");
  g_plug = FindWindowExW(window, nullptr, L"BUTTON", L"&Pod\u0142\u0105cz kabel USB");
  return g_pull != nullptr && g_plug != nullptr;
}

bool PullablePlugless() { return IsWindowEnabled(g_pull) && !IsWindowEnabled(g_plug); }
bool PluggablePullless() { return !IsWindowEnabled(g_pull) && IsWindowEnabled(g_plug); }

// Alt with a letter, as the keyboard gives it to the window's thread.
void PressAltWith(wchar_t letter) {
  PostMessageW(g_simulator, WM_SYSCHAR, letter, static_cast<LPARAM>(1) << 29);
}

// --- the cases' expectations ------------------------------------------------------------

const std::vector<std::string> kReplugLines = {
    "FT_OpenEx description=\"selvix\" flags=2 -> 0",
    "FT_ResetDevice -> 0",
    "FT_SetDivisor divisor=2048 -> 0",
    "FT_SetBitMode mask=FF mode=1 -> 0",
    "FT_Write bytes=FF count=1 -> 0",
    "state A=input 1 connected B=input 1 connected",
    // pulled: the open handle is lost, nothing is found
    "sim control pull: pulled out",
    "sim device-change DBT_DEVICEREMOVECOMPLETE to [*",
    "FT_Write bytes=DD count=1 -> 4",
    "FT_SetBitMode mask=FF mode=1 -> 4",
    "FT_OpenEx description=\"selvix\" flags=2 -> 2",
    "FT_Close -> 0",
    "FT_Write bytes=DD count=1 -> 1",
    "FT_Close -> 1",
    // plugged back: a new open works
    "sim control plug: plugged in as \"selvix\"",
    "sim device-change DBT_DEVNODES_CHANGED to [*",
    "FT_OpenEx description=\"selvix\" flags=2 -> 0",
    "FT_ResetDevice -> 0",
    "FT_SetDivisor divisor=2048 -> 0",
    "FT_SetBitMode mask=FF mode=1 -> 0",
    "FT_Write bytes=DD count=1 -> 0",
    "state A=input 3 connected B=input 2 connected",
    "sim control fail-next FT_Write: the next FT_Write fails",
    "sim control fail-next: the next driver call fails",
    "FT_ResetDevice -> 4",
    "FT_Write bytes=DD count=1 -> 4",
    "FT_Write bytes=DD count=1 -> 0",
    "state A=input 3 connected B=input 2 connected",
    // pulled with the new handle open, plugged back as another device
    "sim control pull: pulled out",
    "sim device-change DBT_DEVICEREMOVECOMPLETE to [*",
    "sim control pull: no change (already pulled out)",
    "sim control plug USB <-> Serial: plugged in as \"USB <-> Serial\"",
    "sim device-change DBT_DEVNODES_CHANGED to [*",
    "sim control bogus: not understood (unknown command \"bogus\")",
    "FT_OpenEx description=\"selvix\" flags=2 -> 2",
    "FT_OpenEx description=\"USB <-> Serial\" flags=2 -> 0",
    "FT_Write bytes=DD count=1 -> 4",
    "FT_Close -> 0",
    "FT_Write bytes=C9 count=1 -> 0",
    "state A=input 4 connected B=input 4 connected",
    "FT_Close -> 0",
};

// "NAME to [a, b]" parts of a device-change line, by name.
std::vector<std::pair<std::string, std::string>> Told(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> told;
  std::size_t at = std::string("sim device-change ").size();
  while (at < body.size()) {
    const std::size_t to = body.find(" to [", at);
    const std::size_t end = body.find(']', to);
    if (to == std::string::npos || end == std::string::npos) break;
    told.emplace_back(body.substr(at, to - at), body.substr(to + 5, end - to - 5));
    at = end + 3;  // "]; "
  }
  return told;
}

bool Has(const std::string& list, const std::string& name) {
  return (", " + list + ",").find(", " + name + ",") != std::string::npos;
}

// Every device-tree change went to the top-level windows; every arrival and
// removal to the two windows that registered for them, and to no other (the
// simulator's own window never registers); every window answered.
void CheckTold(const std::vector<std::string>& bodies, bool with_window) {
  int lines = 0;
  for (const std::string& body : bodies) {
    if (body.rfind("sim device-change ", 0) != 0) continue;
    ++lines;
    const auto told = Told(body);
    bool right = told.size() == 2;
    for (const auto& [name, list] : told) {
      const bool nodes = name == "DBT_DEVNODES_CHANGED";
      right = right && Has(list, "SelftestTop") && Has(list, "SelftestMessageOnly") != nodes &&
              Has(list, "SelvixSwitchSimulator") == (with_window && nodes) &&
              list.find("no answer") == std::string::npos;
    }
    Check(right, "told as Windows tells: " + body);
  }
  Check(lines > 0, "device changes were told");
}

}  // namespace

// --- children ---------------------------------------------------------------------------

int ReplugChild(const char* control_path) {
  const std::wstring control = Wide(control_path);
  if (!MakeWindows()) return 2;
  Driver d;
  if (!LoadDriver(&d) || !RegisterWindows()) return 2;
  FT_HANDLE first = nullptr;
  if (Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &first) != d2xx::FT_OK) return 4;
  // The simulator's window, when it has one, is told too once it is there.
  wchar_t window[4] = {};
  GetEnvironmentVariableW(L"SELVIX_SIM_WINDOW", window, 4);
  if (std::wstring(window) == L"1" && !PumpUntil(FindSimulatorWindow)) return 5;
  Configure(d, first);
  Write(d, first, {0xFF});
  Progress progress{"control"};

  if (!Command(control, "pull\n", &progress, 1, 1, 3)) return 5;
  Write(d, first, {0xDD});
  std::printf("FT_SetBitMode -> %lu\n", d.setBitMode(first, 0xFF, 1));
  FT_HANDLE none = nullptr;
  Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &none);
  std::printf("FT_Close -> %lu\n", d.close(first));
  Write(d, first, {0xDD});
  std::printf("FT_Close -> %lu\n", d.close(first));

  if (!Command(control, "plug\n", &progress, 1, 1, 3)) return 5;
  FT_HANDLE second = nullptr;
  if (Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &second) != d2xx::FT_OK) return 4;
  Configure(d, second);
  Write(d, second, {0xDD});
  if (!Command(control, "fail-next FT_Write\nfail-next\n", &progress, 2, 0, 0)) return 5;
  std::printf("FT_ResetDevice -> %lu\n", d.resetDevice(second));
  Write(d, second, {0xDD});
  Write(d, second, {0xDD});

  if (!Command(control, "pull\npull\nplug USB <-> Serial\nbogus\n", &progress, 4, 2, 6)) return 5;
  Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &none);
  FT_HANDLE third = nullptr;
  if (Open(d, "USB <-> Serial", d2xx::FT_OPEN_BY_DESCRIPTION, &third) != d2xx::FT_OK) return 4;
  Write(d, second, {0xDD});
  std::printf("FT_Close -> %lu\n", d.close(second));
  Write(d, third, {0xC9});
  std::printf("FT_Close -> %lu\n", d.close(third));

  CheckReceived({kRemoved, kNodes, kNodes, kArrived, kRemoved, kNodes, kNodes, kArrived},
                {kRemoved, kArrived, kRemoved, kArrived});
  return g_bad ? kBadAnswer : 0;
}

int ButtonsChild(const char* control_path) {
  const std::wstring control = Wide(control_path);
  if (!MakeWindows()) return 2;
  Driver d;
  if (!LoadDriver(&d) || !RegisterWindows()) return 2;
  FT_HANDLE handle = nullptr;
  if (Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &handle) != d2xx::FT_OK) return 4;
  if (!PumpUntil(FindSimulatorWindow)) {
    std::printf("no simulator window with its buttons\n");
    return 5;
  }
  Progress progress{"window"};
  if (!Await(&progress, 0, 0, 0, PullablePlugless)) return 5;

  // A click on the pull button, Alt+P for the plug button.
  SendMessageW(g_pull, BM_CLICK, 0, 0);
  if (!Await(&progress, 1, 1, 3, PluggablePullless)) return 5;
  PressAltWith(L'p');
  if (!Await(&progress, 1, 1, 3, PullablePlugless)) return 5;

  std::printf("FT_Close -> %lu\n", d.close(handle));
  if (Open(d, "selvix", d2xx::FT_OPEN_BY_DESCRIPTION, &handle) != d2xx::FT_OK) return 4;
  PressAltWith(L'z');
  if (!Await(&progress, 1, 0, 0)) return 5;
  Write(d, handle, {0xDD});
  Write(d, handle, {0xDD});

  CheckReceived({kRemoved, kNodes, kNodes, kArrived}, {kRemoved, kArrived});
  // Nothing was written into the control file.
  Check(GetFileAttributesW(control.c_str()) == INVALID_FILE_ATTRIBUTES, "no control file");
  return g_bad ? kBadAnswer : 0;
}

// --- cases ------------------------------------------------------------------------------

void CaseReplayed() {
  RunCase("commands written before the start (control file)", L"run selvix \"USB <-> Serial\"",
          {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}}, g_shared_log,
          Joined({"sim control pull: pulled out",
                  "sim device-change none sent (before the first driver call)"},
                 kNothingAttached),
          "# pulled before the client starts\npull\n");
}

void CaseReplug() {
  const std::wstring control = ControlBeside(g_shared_log);
  CheckTold(RunCase("cable pulled and plugged (control file)", L"replug \"" + control + L"\"",
                    {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}}, g_shared_log, kReplugLines),
            false);
}

void CaseReplugWindow() {
  const std::wstring control = ControlBeside(g_shared_log);
  CheckTold(RunCase("cable pulled and plugged (control file, window shown)",
                    L"replug \"" + control + L"\"",
                    {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_WINDOW", L"1"}},
                    g_shared_log, kReplugLines),
            true);
}

void CaseButtons() {
  const std::wstring control = ControlBeside(g_shared_log);
  CheckTold(RunCase("cable pulled and plugged (window's buttons)", L"buttons \"" + control + L"\"",
                    {{L"SELVIX_SIM_LOG", g_shared_log.c_str()}, {L"SELVIX_SIM_WINDOW", L"1"}},
                    g_shared_log,
                    {
                        "FT_OpenEx description=\"selvix\" flags=2 -> 0",
                        "sim window pull: pulled out",
                        "sim device-change DBT_DEVICEREMOVECOMPLETE to [*",
                        "sim window plug: plugged in as \"selvix\"",
                        "sim device-change DBT_DEVNODES_CHANGED to [*",
                        "FT_Close -> 0",
                        "FT_OpenEx description=\"selvix\" flags=2 -> 0",
                        "sim window fail-next: the next driver call fails",
                        "FT_Write bytes=DD count=1 -> 4",
                        "FT_Write bytes=DD count=1 -> 0",
                        "state A=input 3 connected B=input 2 connected",
                    }),
            true);
}

}  // namespace selftest
