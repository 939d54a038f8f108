// The probe's view of windows and message boxes: the program's main windows
// (class TForm1) with their controls, the visible message boxes (#32770), and
// acting on them the way a user would (clicks, button presses, menu commands,
// closing).
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0440;  // stc1

DWORD PidOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

BOOL CALLBACK Collect(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<HWND> MessageBoxes(DWORD pid) {
  std::vector<HWND> boxes;
  for (HWND window : TopLevelWindows()) {
    if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) continue;
    if (pid != 0 && PidOf(window) != pid) continue;
    boxes.push_back(window);
  }
  return boxes;
}

std::vector<HWND> MainWindows(DWORD pid) {
  std::vector<HWND> found;
  for (HWND window : TopLevelWindows()) {
    if (ClassOf(window) != L"TForm1") continue;
    if (pid != 0 && PidOf(window) != pid) continue;
    found.push_back(window);
  }
  return found;
}

void DescribeBox(HWND box, Json* json) {
  json->BeginObject();
  json->Key("hwnd").Handle(box);
  json->Key("pid").Int(PidOf(box));
  json->Key("caption").String(TextOf(box));
  json->Key("owner").Handle(GetWindow(box, GW_OWNER));
  const HWND text = GetDlgItem(box, kMessageBoxTextId);
  json->Key("text");
  if (text != nullptr) {
    json->String(TextOf(text));
  } else {
    json->Null();
  }
  json->Key("icon").Bool(BoxIconControl(box) != nullptr);
  json->Key("buttons").BeginArray();
  for (HWND button : BoxButtons(box)) {
    json->BeginObject();
    json->Key("hwnd").Handle(button);
    json->Key("id").Int(GetDlgCtrlID(button));
    json->Key("text").String(TextOf(button));
    json->Key("enabled").Bool(IsWindowEnabled(button) != FALSE);
    DWORD_PTR check = 0;
    SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &check);
    json->Key("checked").Bool(check == BST_CHECKED);
    json->EndObject();
  }
  json->EndArray();
  // A dialog's lines to type in, shown ones only.
  json->Key("edits").BeginArray();
  for (HWND child : ChildWindows(box)) {
    if (GetParent(child) != box || ClassOf(child) != L"Edit" || !StyleVisible(child)) continue;
    json->BeginObject();
    json->Key("id").Int(GetDlgCtrlID(child));
    // An edit control keeps its text itself: asked, not read from the window.
    std::vector<wchar_t> typed(1024);
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(child, WM_GETTEXT, typed.size(), reinterpret_cast<LPARAM>(typed.data()),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &length)) {
      length = 0;
    }
    json->Key("text").String(std::wstring(typed.data(), std::min<std::size_t>(length, typed.size())));
    json->Key("enabled").Bool(IsWindowEnabled(child) != FALSE);
    json->EndObject();
  }
  json->EndArray();
  // The control that has the keyboard focus in the box's thread.
  GUITHREADINFO thread = {};
  thread.cbSize = sizeof thread;
  const bool known = GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &thread) != FALSE;
  json->Key("focus").Int(known && thread.hwndFocus && GetParent(thread.hwndFocus) == box
                             ? GetDlgCtrlID(thread.hwndFocus)
                             : 0);
  RECT rect = {};
  GetWindowRect(box, &rect);
  json->Key("rect").Rect(rect);
  json->EndObject();
}

void DescribeBoxes(const std::vector<HWND>& boxes, Json* json) {
  json->BeginArray();
  for (HWND box : boxes) DescribeBox(box, json);
  json->EndArray();
}

void DescribeMainWindow(HWND window, Json* json) {
  json->BeginObject();
  DWORD pid = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &pid);
  json->Key("hwnd").Handle(window);
  json->Key("pid").Int(pid);
  json->Key("thread").Int(thread);
  json->Key("caption").String(TextOf(window));
  json->Key("visible").Bool(IsWindowVisible(window) != FALSE);
  json->Key("minimized").Bool(IsIconic(window) != FALSE);
  RECT rect = {};
  GetWindowRect(window, &rect);
  json->Key("rect").Rect(rect);
  RECT client = {};
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  json->Key("client").Rect(client);
  json->Key("controls").BeginArray();
  for (HWND child : ChildWindows(window)) {
    json->BeginObject();
    json->Key("hwnd").Handle(child);
    json->Key("id").Int(GetDlgCtrlID(child));
    json->Key("class").String(ClassOf(child));
    json->Key("text").String(TextOf(child));
    json->Key("style").Int(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)));
    json->Key("visible").Bool(StyleVisible(child));
    json->Key("direct").Bool(GetParent(child) == window);
    // Whether a button-like control reads checked (an input: shows lit).
    DWORD_PTR checked = 0;
    json->Key("checked").Bool(
        ClassOf(child) != L"Static" &&
        SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &checked) &&
        checked == BST_CHECKED);
    RECT child_rect = {};
    GetWindowRect(child, &child_rect);
    json->Key("rect").Rect(child_rect);
    json->EndObject();
  }
  json->EndArray();
  json->EndObject();
}

void DescribeMainWindows(DWORD pid, Json* json) {
  json->BeginArray();
  for (HWND window : MainWindows(pid)) DescribeMainWindow(window, json);
  json->EndArray();
}

std::wstring WithoutAmpersands(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()),
                        b.c_str(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

HWND ControlOf(HWND window, int id) {
  const HWND control = GetDlgItem(window, id);
  if (control != nullptr) return control;
  for (HWND child : ChildWindows(window)) {
    if (GetDlgCtrlID(child) == id) return child;
  }
  Fail(L"no control " + std::to_wstring(id));
}

void Post(const Args& args, UINT message, WPARAM wparam, Json* json) {
  const HWND window = MainWindow(args.pid);
  if (!PostMessageW(window, message, wparam, 0)) Fail(L"PostMessage: " + ErrorText(GetLastError()));
  json->Key("hwnd").Handle(window);
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The window's own text. For a window of another process this is the text
// the system keeps for it; no message is sent, so a busy program cannot block.
std::wstring TextOf(HWND window) {
  std::vector<wchar_t> buffer(4096);
  const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool StyleVisible(HWND window) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE) != 0;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The main window of `pid`, or the only one, or the only visible one.
HWND MainWindow(DWORD pid) {
  const std::vector<HWND> windows = MainWindows(pid);
  if (windows.empty()) Fail(L"no TForm1 window");
  if (windows.size() == 1) return windows.front();
  std::vector<HWND> visible;
  for (HWND window : windows) {
    if (IsWindowVisible(window)) visible.push_back(window);
  }
  if (visible.size() == 1) return visible.front();
  Fail(L"several TForm1 windows; give --pid");
}

std::vector<HWND> BoxButtons(HWND box) {
  std::vector<HWND> buttons;
  for (HWND child : ChildWindows(box)) {
    if (GetParent(child) == box && ClassOf(child) == L"Button" && StyleVisible(child)) {
      buttons.push_back(child);
    }
  }
  return buttons;
}

// The box's icon control when it is shown and holds an icon.
HWND BoxIconControl(HWND box) {
  const HWND icon = GetDlgItem(box, kMessageBoxIconId);
  if (icon == nullptr || !StyleVisible(icon)) return nullptr;
  DWORD_PTR handle = 0;
  SendMessageTimeoutW(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &handle);
  return handle != 0 ? icon : nullptr;
}

void SnapshotCommand(const Args& args, Json* json) {
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
  DescribeRuns(json);
  json->Key("boxes");
  DescribeBoxes(MessageBoxes(args.pid), json);
  json->Key("windows");
  DescribeMainWindows(args.pid, json);
}

// The visible boxes; with --wait, waits up to that long for the first one.
void BoxesCommand(const Args& args, Json* json) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(args.wait_ms);
  std::vector<HWND> boxes = MessageBoxes(args.pid);
  while (boxes.empty() && GetTickCount64() < deadline) {
    Sleep(20);
    boxes = MessageBoxes(args.pid);
  }
  json->Key("boxes");
  DescribeBoxes(boxes, json);
}

// BM_CLICK on a box's button, named by its text (the & of an accelerator may
// be left out; case-insensitive) or as #ID.
void PressCommand(const Args& args, Json* json) {
  const HWND box = ParseHandle(args.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  const std::wstring& wanted = args.positional[1];
  const bool by_id = !wanted.empty() && wanted[0] == L'#';
  const long long wanted_id = by_id ? ParseNumber(wanted.substr(1)) : 0;
  HWND button = nullptr;
  for (HWND child : BoxButtons(box)) {
    const bool match = by_id ? GetDlgCtrlID(child) == wanted_id
                             : SameText(TextOf(child), wanted) ||
                                   SameText(WithoutAmpersands(TextOf(child)), wanted);
    if (match) {
      button = child;
      break;
    }
  }
  if (button == nullptr) Fail(L"no button " + wanted);
  json->Key("button").Handle(button);
  json->Key("id").Int(GetDlgCtrlID(button));
  json->Key("text").String(TextOf(button));
  DWORD_PTR result = 0;
  const ULONGLONG start = GetTickCount64();
  const LRESULT sent =
      SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
  // The box may be gone (and its process too) by the time the call returns.
  json->Key("delivered").Bool(sent != 0);
  json->Key("elapsed_ms").Int(static_cast<long long>(GetTickCount64() - start));
}

// A dialog's control by its id: whether it is enabled and its text, which
// TEXT, when given, replaces first (as typing it would, without the keys).
void DialogTextCommand(const Args& args, Json* json) {
  const HWND dialog = ParseHandle(args.positional[0]);
  if (!IsWindow(dialog)) Fail(L"no such window");
  const HWND control = GetDlgItem(dialog, static_cast<int>(ParseNumber(args.positional[1])));
  if (control == nullptr) Fail(L"no control " + args.positional[1]);
  DWORD_PTR result = 0;
  if (args.positional.size() > 2 &&
      !SendMessageTimeoutW(control, WM_SETTEXT, 0,
                           reinterpret_cast<LPARAM>(args.positional[2].c_str()), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &result)) {
    Fail(L"WM_SETTEXT: " + ErrorText(GetLastError()));
  }
  std::vector<wchar_t> buffer(8192);
  result = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, buffer.size(),
                           reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &result)) {
    Fail(L"WM_GETTEXT: " + ErrorText(GetLastError()));
  }
  json->Key("text").String(std::wstring(buffer.data(), std::min<std::size_t>(result, buffer.size())));
  json->Key("enabled").Bool(IsWindowEnabled(control) != FALSE);
}

// The main windows; with --wait, waits up to that long for one to be visible.
void WindowCommand(const Args& args, Json* json) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(args.wait_ms);
  for (;;) {
    bool visible = false;
    for (HWND window : MainWindows(args.pid)) visible = visible || IsWindowVisible(window);
    if (visible || GetTickCount64() >= deadline) break;
    Sleep(20);
  }
  json->Key("windows");
  DescribeMainWindows(args.pid, json);
}

// A real left click (SendInput) at the centre of a control of the main window.
void ClickCommand(const Args& args, Json* json) {
  const HWND window = MainWindow(args.pid);
  const HWND control = ControlOf(window, static_cast<int>(ParseNumber(args.positional[0])));
  RECT rect = {};
  GetWindowRect(control, &rect);
  const int x = (rect.left + rect.right) / 2;
  const int y = (rect.top + rect.bottom) / 2;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 1 || height <= 1) Fail(L"no screen size");
  SetCursorPos(x, y);
  // After the click the pointer leaves for the screen's bottom-right corner,
  // as a user's hand moves on: no tooltip of the clicked control comes up
  // over the pictures that the tests read.
  INPUT inputs[4] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, width - 1);
    input.mi.dy = MulDiv(y, 65535, height - 1);
  }
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  inputs[3].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[3].mi.dx = 65535;
  inputs[3].mi.dy = 65535;
  const UINT sent = SendInput(4, inputs, sizeof(INPUT));
  if (sent != 4) Fail(L"SendInput: " + ErrorText(GetLastError()));
  POINT cursor = {};
  GetCursorPos(&cursor);
  json->Key("x").Int(x);
  json->Key("y").Int(y);
  json->Key("cursor_x").Int(cursor.x);
  json->Key("cursor_y").Int(cursor.y);
  json->Key("hit").Handle(WindowFromPoint(POINT{x, y}));
  json->Key("control").Handle(control);
}

// Posts WM_COMMAND with a menu item's id to the main window.
void MenuItemCommand(const Args& args, Json* json) {
  const long long id = ParseNumber(args.positional[0]);
  Post(args, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), json);
}

void CloseCommand(const Args& args, Json* json) { Post(args, WM_CLOSE, 0, json); }

// A command of the window menu, as the taskbar button's menu sends it:
// "minimize", "restore" or "close".
void SysCommandCommand(const Args& args, Json* json) {
  const std::wstring& name = args.positional[0];
  const WPARAM command = name == L"minimize" ? SC_MINIMIZE
                         : name == L"restore" ? SC_RESTORE
                         : name == L"close"   ? SC_CLOSE
                                              : 0;
  if (command == 0) Fail(L"no window command " + name);
  Post(args, WM_SYSCOMMAND, command, json);
}

// The end of the session as Windows tells a window of it: WM_QUERYENDSESSION,
// then WM_ENDSESSION with its answer, both sent; with "closeapp" in lParam
// ENDSESSION_CLOSEAPP, as an installer's Restart Manager closes a program.
void EndSessionCommand(const Args& args, Json* json) {
  LPARAM reason = 0;
  if (!args.positional.empty()) {
    if (args.positional[0] != L"closeapp") Fail(L"no reason " + args.positional[0]);
    reason = static_cast<LPARAM>(ENDSESSION_CLOSEAPP);
  }
  const HWND window = MainWindow(args.pid);
  DWORD_PTR agreed = 0;
  if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, reason, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &agreed)) {
    Fail(L"WM_QUERYENDSESSION: " + ErrorText(GetLastError()));
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(window, WM_ENDSESSION, agreed != 0, reason, SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &ignored)) {
    Fail(L"WM_ENDSESSION: " + ErrorText(GetLastError()));
  }
  json->Key("hwnd").Handle(window);
  json->Key("agreed").Bool(agreed != 0);
}

namespace {

struct TopLevelSearch {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK AddTopLevel(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TopLevelSearch*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->pid) search->found.push_back(window);
  return TRUE;
}

}  // namespace

// A message Windows sends or posts to a program's top-level windows (the
// resume from sleep, WM_POWERBROADCAST; a hotkey, WM_HOTKEY), sent to every
// top-level window of the process, hidden ones included, or to those of one
// class. Answers the classes of the windows that answered.
namespace {

// The message sent (and answered) or posted to the top-level windows of
// --pid, of the class given or of any.
void TellTop(const Args& args, bool post, Json* json) {
  if (args.pid == 0) Fail(L"send-top and post-top need --pid");
  const UINT message = static_cast<UINT>(ParseNumber(args.positional[0]));
  const WPARAM wparam = static_cast<WPARAM>(ParseNumber(args.positional[1]));
  const LPARAM lparam = static_cast<LPARAM>(ParseNumber(args.positional[2]));
  TopLevelSearch search{args.pid, {}};
  EnumWindows(AddTopLevel, reinterpret_cast<LPARAM>(&search));
  json->Key("told").BeginArray();
  const std::wstring only = args.positional.size() > 3 ? args.positional[3] : std::wstring();
  for (HWND window : search.found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (!only.empty() && only != name) continue;
    DWORD_PTR answer = 0;
    const bool told = post ? PostMessageW(window, message, wparam, lparam) != FALSE
                           : SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG,
                                                 kSendTimeoutMs, &answer) != 0;
    if (told) json->String(name);
  }
  json->EndArray();
}

}  // namespace

void SendTopCommand(const Args& args, Json* json) { TellTop(args, false, json); }

// For what opens a dialog, which a send would wait for until it closes.
void PostTopCommand(const Args& args, Json* json) { TellTop(args, true, json); }

// Sends WM_COPYDATA, as any process may, to the message-only window of
// CLASS: dwData MARK, the bytes HEX (none for "-"), wParam 0. Answers the
// window's answer; found is false when there is no such window.
void CopyDataCommand(const Args& args, Json* json) {
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, args.positional[0].c_str(), nullptr);
  json->Key("found").Bool(window != nullptr);
  if (window == nullptr) return;
  const std::wstring hex = args.positional[2] == L"-" ? std::wstring() : args.positional[2];
  if (hex.size() % 2 != 0) Fail(L"odd hex: " + hex);
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(ParseNumber(L"0x" + hex.substr(i, 2))));
  }
  COPYDATASTRUCT data = {static_cast<ULONG_PTR>(ParseNumber(args.positional[1])),
                         static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                           kSendTimeoutMs, &answer)) {
    Fail(L"SendMessageTimeout: " + ErrorText(GetLastError()));
  }
  json->Key("answer").Int(static_cast<long long>(answer));
}

namespace {

// The probe's own hotkeys, registered for its thread (no window), by id.
std::vector<int>& HeldHotkeys() {
  static std::vector<int> held;
  return held;
}

constexpr int kFirstProbeHotkey = 0xB000;

}  // namespace

// Whether a combination (the system's modifiers, a virtual key) is free:
// registered for a moment and dropped again. A combination another process
// holds is refused.
void TryHotkeyCommand(const Args& args, Json* json) {
  const UINT modifiers = static_cast<UINT>(ParseNumber(args.positional[0]));
  const UINT key = static_cast<UINT>(ParseNumber(args.positional[1]));
  const int id = kFirstProbeHotkey - 1;
  const bool free = RegisterHotKey(nullptr, id, modifiers, key) != FALSE;
  if (free) UnregisterHotKey(nullptr, id);
  json->Key("free").Bool(free);
}

// Holds a combination, as another program would, until release-hotkeys.
void HoldHotkeyCommand(const Args& args, Json* json) {
  const UINT modifiers = static_cast<UINT>(ParseNumber(args.positional[0]));
  const UINT key = static_cast<UINT>(ParseNumber(args.positional[1]));
  const int id = kFirstProbeHotkey + static_cast<int>(HeldHotkeys().size());
  if (!RegisterHotKey(nullptr, id, modifiers, key)) {
    Fail(L"RegisterHotKey: " + ErrorText(GetLastError()));
  }
  HeldHotkeys().push_back(id);
  json->Key("id").Int(id);
}

void ReleaseHotkeysCommand(const Args&, Json* json) {
  for (const int id : HeldHotkeys()) UnregisterHotKey(nullptr, id);
  json->Key("released").Int(static_cast<long long>(HeldHotkeys().size()));
  HeldHotkeys().clear();
}

}  // namespace probe
