// probe.exe: looks at and acts on a running selvix.exe from outside, the way a
// user would, for the end-to-end tests. Run under the same Wine prefix as the
// program; prints one JSON object (UTF-8) on standard output and exits 0, or
// {"ok":false,"error":...} and exits 1.
//
//   probe snapshot [--pid P]             boxes, main windows and selvix pids
//   probe boxes [--pid P] [--wait MS]    visible message boxes (#32770)
//   probe press HWND BUTTON              BM_CLICK a box's button, by text
//                                        (the & of an accelerator may be left
//                                        out; case-insensitive) or as #ID
//   probe window [--pid P]               the TForm1 windows and their controls
//   probe click ID [--pid P]             real mouse click at a control's centre
//   probe command ID [--pid P]           post WM_COMMAND to the main window
//   probe close [--pid P]                post WM_CLOSE to the main window
//   probe menu [--pid P]                 the main window's menu, read inside
//                                        the program by probe_hook.dll
//   probe ps                             pids of the running selvix.exe
//   probe kill-selvix                    terminate every selvix.exe
//   probe reg-get ROOT KEY NAME          ROOT: HKCU or HKLM
//   probe reg-list ROOT KEY
//   probe reg-set ROOT KEY NAME TYPE DATA   TYPE: dword | sz | binary (hex)
//   probe reg-delete-key ROOT KEY        the key with all its subkeys
//   probe reg-delete-value ROOT KEY NAME
//   probe box-style HWND                 a box's icon, told by its pixels on
//                                        the screen (error, question, warning,
//                                        information, application or none),
//                                        and its default button
//   probe folders                        the Windows, system and desktop
//                                        folders as a program sees them
//   probe file-attrs PATH                a file's attributes (or that it is
//                                        missing)
//   probe set-file-attrs PATH ATTRS      SetFileAttributes(PATH, ATTRS)
//   probe launch COMMAND_LINE [DIR]      starts a program the way Windows
//                                        starts a Run entry at logon:
//                                        CreateProcess with no application
//                                        name and COMMAND_LINE as it is, in
//                                        DIR; waits for it to end and exits
//                                        with its exit code
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "hook_protocol.h"
#include "json_writer.h"

namespace {

using probe::Json;

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 0x0440;  // stc1
constexpr UINT kSendTimeoutMs = 5000;

struct Failure {
  std::wstring message;
};

[[noreturn]] void Fail(const std::wstring& message) { throw Failure{message}; }

void Print(const std::string& text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string line = text + "\n";
  const char* data = line.data();
  DWORD left = static_cast<DWORD>(line.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(out, data, left, &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

std::wstring ErrorText(DWORD error) { return L"error " + std::to_wstring(error); }

// --- arguments --------------------------------------------------------------

long long ParseNumber(const std::wstring& text) {
  if (text.empty()) Fail(L"empty number");
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text.c_str(), &end, 0);
  if (end == nullptr || *end != L'\0') Fail(L"not a number: " + text);
  return value;
}

HWND ParseHandle(const std::wstring& text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ParseNumber(text)));
}

struct Options {
  std::vector<std::wstring> positional;
  DWORD pid = 0;        // 0: any
  long long wait_ms = 0;
};

Options ParseOptions(int argc, wchar_t** argv, int first) {
  Options options;
  for (int i = first; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--pid" && i + 1 < argc) {
      options.pid = static_cast<DWORD>(ParseNumber(argv[++i]));
    } else if (arg == L"--wait" && i + 1 < argc) {
      options.wait_ms = ParseNumber(argv[++i]);
    } else {
      options.positional.push_back(arg);
    }
  }
  return options;
}

// --- windows ------------------------------------------------------------------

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

DWORD PidOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

bool StyleVisible(HWND window) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE) != 0;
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

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&windows));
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

// The one main window to act on: the one of `pid`, or the only one, or the
// only visible one.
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

void DescribeBox(HWND box, Json* json) {
  json->BeginObject();
  json->Key("hwnd").Handle(box);
  json->Key("pid").Int(PidOf(box));
  json->Key("caption").String(TextOf(box));
  const HWND text = GetDlgItem(box, kMessageBoxTextId);
  json->Key("text");
  if (text != nullptr) {
    json->String(TextOf(text));
  } else {
    json->Null();
  }
  const HWND icon = GetDlgItem(box, kMessageBoxIconId);
  DWORD_PTR icon_handle = 0;
  if (icon != nullptr && StyleVisible(icon)) {
    SendMessageTimeoutW(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &icon_handle);
  }
  json->Key("icon").Bool(icon_handle != 0);
  json->Key("buttons").BeginArray();
  for (HWND child : ChildWindows(box)) {
    if (GetParent(child) != box || ClassOf(child) != L"Button" || !StyleVisible(child)) continue;
    json->BeginObject();
    json->Key("hwnd").Handle(child);
    json->Key("id").Int(GetDlgCtrlID(child));
    json->Key("text").String(TextOf(child));
    json->EndObject();
  }
  json->EndArray();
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

// --- processes ------------------------------------------------------------------

std::vector<DWORD> SelvixPids() {
  std::vector<DWORD> pids;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) Fail(L"CreateToolhelp32Snapshot: " + ErrorText(GetLastError()));
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"selvix.exe") == 0) pids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return pids;
}

void DescribePids(const std::vector<DWORD>& pids, Json* json) {
  json->BeginArray();
  for (DWORD pid : pids) json->Int(pid);
  json->EndArray();
}

// --- commands ------------------------------------------------------------------

void Snapshot(const Options& options, Json* json) {
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
  json->Key("boxes");
  DescribeBoxes(MessageBoxes(options.pid), json);
  json->Key("windows");
  DescribeMainWindows(options.pid, json);
}

void Boxes(const Options& options, Json* json) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(options.wait_ms);
  std::vector<HWND> boxes = MessageBoxes(options.pid);
  while (boxes.empty() && GetTickCount64() < deadline) {
    Sleep(50);
    boxes = MessageBoxes(options.pid);
  }
  json->Key("boxes");
  DescribeBoxes(boxes, json);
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

void Press(const Options& options, Json* json) {
  if (options.positional.size() != 2) Fail(L"usage: press HWND BUTTON");
  const HWND box = ParseHandle(options.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  const std::wstring wanted = options.positional[1];
  const bool by_id = !wanted.empty() && wanted[0] == L'#';
  const long long wanted_id = by_id ? ParseNumber(wanted.substr(1)) : 0;
  HWND button = nullptr;
  for (HWND child : ChildWindows(box)) {
    if (ClassOf(child) != L"Button" || !StyleVisible(child)) continue;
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

void Window(const Options& options, Json* json) {
  json->Key("windows");
  DescribeMainWindows(options.pid, json);
}

HWND Control(HWND window, int id) {
  const HWND control = GetDlgItem(window, id);
  if (control != nullptr) return control;
  for (HWND child : ChildWindows(window)) {
    if (GetDlgCtrlID(child) == id) return child;
  }
  Fail(L"no control " + std::to_wstring(id));
}

void Click(const Options& options, Json* json) {
  if (options.positional.size() != 1) Fail(L"usage: click ID");
  const HWND window = MainWindow(options.pid);
  const HWND control = Control(window, static_cast<int>(ParseNumber(options.positional[0])));
  RECT rect = {};
  GetWindowRect(control, &rect);
  const int x = (rect.left + rect.right) / 2;
  const int y = (rect.top + rect.bottom) / 2;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 1 || height <= 1) Fail(L"no screen size");
  SetCursorPos(x, y);
  INPUT inputs[3] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, width - 1);
    input.mi.dy = MulDiv(y, 65535, height - 1);
  }
  inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  const UINT sent = SendInput(3, inputs, sizeof(INPUT));
  if (sent != 3) Fail(L"SendInput: " + ErrorText(GetLastError()));
  POINT cursor = {};
  GetCursorPos(&cursor);
  json->Key("x").Int(x);
  json->Key("y").Int(y);
  json->Key("cursor_x").Int(cursor.x);
  json->Key("cursor_y").Int(cursor.y);
  json->Key("hit").Handle(WindowFromPoint(POINT{x, y}));
  json->Key("control").Handle(control);
}

void Post(const Options& options, UINT message, WPARAM wparam, Json* json) {
  const HWND window = MainWindow(options.pid);
  if (!PostMessageW(window, message, wparam, 0)) Fail(L"PostMessage: " + ErrorText(GetLastError()));
  json->Key("hwnd").Handle(window);
}

void Command(const Options& options, Json* json) {
  if (options.positional.size() != 1) Fail(L"usage: command ID");
  const long long id = ParseNumber(options.positional[0]);
  Post(options, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), json);
}

std::wstring ModuleFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) Fail(L"GetModuleFileName: " + ErrorText(GetLastError()));
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

class Mapping {
 public:
  explicit Mapping(const std::wstring& name) {
    handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 probe::kMappingSize, name.c_str());
    if (handle_ == nullptr) Fail(L"CreateFileMapping: " + ErrorText(GetLastError()));
    view_ = MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, probe::kMappingSize);
    if (view_ == nullptr) {
      CloseHandle(handle_);
      Fail(L"MapViewOfFile: " + ErrorText(GetLastError()));
    }
  }
  ~Mapping() {
    UnmapViewOfFile(view_);
    CloseHandle(handle_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  const char* Data() const { return static_cast<const char*>(view_); }

 private:
  HANDLE handle_ = nullptr;
  void* view_ = nullptr;
};

class Hook {
 public:
  Hook(HOOKPROC proc, HMODULE module, DWORD thread) {
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (hook_ == nullptr) Fail(L"SetWindowsHookEx: " + ErrorText(GetLastError()));
  }
  ~Hook() { UnhookWindowsHookEx(hook_); }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

 private:
  HHOOK hook_ = nullptr;
};

void Menu(const Options& options, Json* json) {
  const HWND window = MainWindow(options.pid);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  const std::wstring dll = ModuleFolder() + L"probe_hook.dll";
  const HMODULE module = LoadLibraryW(dll.c_str());
  if (module == nullptr) Fail(L"LoadLibrary " + dll + L": " + ErrorText(GetLastError()));
  const HOOKPROC proc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(module, probe::kHookProcName)));
  if (proc == nullptr) Fail(L"GetProcAddress: " + ErrorText(GetLastError()));
  const UINT message = RegisterWindowMessageW(probe::kMenuMessage);
  if (message == 0) Fail(L"RegisterWindowMessage: " + ErrorText(GetLastError()));

  Mapping mapping(probe::MappingName(GetCurrentProcessId()));
  DWORD length = 0;
  {
    Hook hook(proc, module, thread);
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, GetCurrentProcessId(), 0, SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &result)) {
      Fail(L"the program did not answer: " + ErrorText(GetLastError()));
    }
    std::memcpy(&length, mapping.Data(), sizeof length);
  }
  if (length == 0) Fail(L"the hook gave no answer");
  json->Key("hwnd").Handle(window);
  json->Key("menu").Verbatim(std::string(mapping.Data() + sizeof length, length));
}

// --- registry -----------------------------------------------------------------

HKEY ParseRoot(const std::wstring& text) {
  if (text == L"HKCU" || text == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (text == L"HKLM" || text == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  Fail(L"unknown root " + text);
}

class Key {
 public:
  // Opens root\path; Opened() is false when the key does not exist.
  Key(HKEY root, const std::wstring& path, REGSAM access, bool create) {
    LONG status;
    if (create) {
      status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr);
    } else {
      status = RegOpenKeyExW(root, path.c_str(), 0, access, &key_);
    }
    if (status == ERROR_FILE_NOT_FOUND && !create) {
      key_ = nullptr;
      return;
    }
    if (status != ERROR_SUCCESS) Fail(L"opening " + path + L": " + ErrorText(static_cast<DWORD>(status)));
  }
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool Opened() const { return key_ != nullptr; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::wstring Hex(const BYTE* data, DWORD size) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring out;
  for (DWORD i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}

std::wstring TypeName(DWORD type) {
  switch (type) {
    case REG_DWORD: return L"dword";
    case REG_SZ: return L"sz";
    case REG_EXPAND_SZ: return L"expand_sz";
    case REG_BINARY: return L"binary";
    case REG_MULTI_SZ: return L"multi_sz";
    case REG_QWORD: return L"qword";
    case REG_NONE: return L"none";
    default: return L"type" + std::to_wstring(type);
  }
}

// "type" and "data" members for one stored value.
void DescribeValue(DWORD type, const std::vector<BYTE>& data, Json* json) {
  json->Key("type").String(TypeName(type));
  json->Key("size").Int(static_cast<long long>(data.size()));
  json->Key("data");
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    json->Int(value);
  } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && data.size() % sizeof(wchar_t) == 0) {
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!data.empty()) std::memcpy(&text[0], data.data(), data.size());
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    json->String(text);
  } else {
    json->String(Hex(data.data(), static_cast<DWORD>(data.size())));
  }
  json->Key("hex").String(Hex(data.data(), static_cast<DWORD>(data.size())));
}

void RegGet(const Options& options, Json* json) {
  if (options.positional.size() != 3) Fail(L"usage: reg-get ROOT KEY NAME");
  Key key(ParseRoot(options.positional[0]), options.positional[1], KEY_QUERY_VALUE, false);
  json->Key("key_exists").Bool(key.Opened());
  if (!key.Opened()) {
    json->Key("exists").Bool(false);
    return;
  }
  const std::wstring& name = options.positional[2];
  DWORD type = 0;
  DWORD size = 0;
  LONG status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) {
    json->Key("exists").Bool(false);
    return;
  }
  if (status != ERROR_SUCCESS) Fail(L"RegQueryValueEx: " + ErrorText(static_cast<DWORD>(status)));
  std::vector<BYTE> data(size);
  status = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &size);
  if (status != ERROR_SUCCESS) Fail(L"RegQueryValueEx: " + ErrorText(static_cast<DWORD>(status)));
  data.resize(size);
  json->Key("exists").Bool(true);
  DescribeValue(type, data, json);
}

void RegList(const Options& options, Json* json) {
  if (options.positional.size() != 2) Fail(L"usage: reg-list ROOT KEY");
  Key key(ParseRoot(options.positional[0]), options.positional[1], KEY_READ, false);
  json->Key("key_exists").Bool(key.Opened());
  json->Key("values").BeginArray();
  if (key.Opened()) {
    for (DWORD index = 0;; ++index) {
      wchar_t name[16384];
      DWORD name_length = 16384;
      DWORD type = 0;
      DWORD size = 0;
      LONG status = RegEnumValueW(key.Get(), index, name, &name_length, nullptr, &type, nullptr, &size);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) Fail(L"RegEnumValue: " + ErrorText(static_cast<DWORD>(status)));
      std::vector<BYTE> data(size);
      name_length = 16384;
      status = RegEnumValueW(key.Get(), index, name, &name_length, nullptr, &type,
                             data.empty() ? nullptr : data.data(), &size);
      if (status != ERROR_SUCCESS) Fail(L"RegEnumValue: " + ErrorText(static_cast<DWORD>(status)));
      data.resize(size);
      json->BeginObject();
      json->Key("name").String(std::wstring(name, name_length));
      DescribeValue(type, data, json);
      json->EndObject();
    }
  }
  json->EndArray();
  json->Key("subkeys").BeginArray();
  if (key.Opened()) {
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      DWORD name_length = 256;
      const LONG status =
          RegEnumKeyExW(key.Get(), index, name, &name_length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status != ERROR_SUCCESS) Fail(L"RegEnumKeyEx: " + ErrorText(static_cast<DWORD>(status)));
      json->String(std::wstring(name, name_length));
    }
  }
  json->EndArray();
}

std::vector<BYTE> ParseHex(const std::wstring& text) {
  if (text.size() % 2 != 0) Fail(L"odd number of hex digits");
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const std::wstring pair = text.substr(i, 2);
    if (!std::iswxdigit(pair[0]) || !std::iswxdigit(pair[1])) Fail(L"not hex: " + text);
    bytes.push_back(static_cast<BYTE>(std::wcstoul(pair.c_str(), nullptr, 16)));
  }
  return bytes;
}

void RegSet(const Options& options, Json* json) {
  if (options.positional.size() != 5) Fail(L"usage: reg-set ROOT KEY NAME TYPE DATA");
  Key key(ParseRoot(options.positional[0]), options.positional[1], KEY_SET_VALUE, true);
  const std::wstring& name = options.positional[2];
  const std::wstring& type = options.positional[3];
  const std::wstring& text = options.positional[4];
  std::vector<BYTE> data;
  DWORD reg_type = 0;
  if (type == L"dword") {
    const long long number = ParseNumber(text);
    if (number < -2147483648LL || number > 0xFFFFFFFFLL) Fail(L"out of range: " + text);
    const DWORD value = static_cast<DWORD>(number);
    data.resize(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    reg_type = REG_DWORD;
  } else if (type == L"sz") {
    data.resize((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(data.data(), text.c_str(), data.size());
    reg_type = REG_SZ;
  } else if (type == L"binary") {
    data = ParseHex(text);
    reg_type = REG_BINARY;
  } else {
    Fail(L"unknown type " + type);
  }
  const LONG status = RegSetValueExW(key.Get(), name.c_str(), 0, reg_type,
                                     data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
  if (status != ERROR_SUCCESS) Fail(L"RegSetValueEx: " + ErrorText(static_cast<DWORD>(status)));
  json->Key("set").Bool(true);
}

void RegDeleteKey(const Options& options, Json* json) {
  if (options.positional.size() != 2) Fail(L"usage: reg-delete-key ROOT KEY");
  const LONG status = RegDeleteTreeW(ParseRoot(options.positional[0]), options.positional[1].c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    Fail(L"RegDeleteTree: " + ErrorText(static_cast<DWORD>(status)));
  }
  json->Key("existed").Bool(status == ERROR_SUCCESS);
}

void RegDeleteValue(const Options& options, Json* json) {
  if (options.positional.size() != 3) Fail(L"usage: reg-delete-value ROOT KEY NAME");
  Key key(ParseRoot(options.positional[0]), options.positional[1], KEY_SET_VALUE, false);
  LONG status = ERROR_FILE_NOT_FOUND;
  if (key.Opened()) status = RegDeleteValueW(key.Get(), options.positional[2].c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    Fail(L"RegDeleteValue: " + ErrorText(static_cast<DWORD>(status)));
  }
  json->Key("existed").Bool(status == ERROR_SUCCESS);
}

// --- processes, again ------------------------------------------------------------

void Ps(Json* json) {
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
}

void KillSelvix(Json* json) {
  std::vector<DWORD> killed;
  std::vector<HANDLE> waiting;
  for (DWORD pid : SelvixPids()) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) continue;
    if (TerminateProcess(process, 1)) {
      killed.push_back(pid);
      waiting.push_back(process);
    } else {
      CloseHandle(process);
    }
  }
  for (HANDLE process : waiting) {
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
  json->Key("killed");
  DescribePids(killed, json);
  json->Key("selvix_pids");
  DescribePids(SelvixPids(), json);
}

// --- message box details ---------------------------------------------------------

// Runs `draw` on a width x height 32-bit memory canvas and returns its
// pixels, row by row, as RGB values (BGRX with the unused byte cleared).
template <typename Draw>
std::vector<DWORD> CanvasPixels(int width, int height, Draw draw) {
  std::vector<DWORD> pixels;
  if (width <= 0 || height <= 0) return pixels;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    DWORD* data = static_cast<DWORD*>(bits);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    draw(screen, memory, data, count);
    GdiFlush();
    pixels.assign(data, data + count);
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (DWORD& pixel : pixels) pixel &= 0x00FFFFFFu;
  return pixels;
}

// The screen's pixels in `rect`.
std::vector<DWORD> ScreenPixels(const RECT& rect) {
  return CanvasPixels(rect.right - rect.left, rect.bottom - rect.top,
                      [&rect](HDC screen, HDC memory, DWORD*, std::size_t) {
                        BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen,
                               rect.left, rect.top, SRCCOPY);
                      });
}

// `icon` drawn at (x, y) on a width x height field of `background`.
std::vector<DWORD> DrawnIcon(HICON icon, int width, int height, int x, int y, DWORD background) {
  return CanvasPixels(width, height,
                      [=](HDC, HDC memory, DWORD* data, std::size_t count) {
                        for (std::size_t i = 0; i < count; ++i) data[i] = background;
                        DrawIconEx(memory, x, y, icon, GetSystemMetrics(SM_CXICON),
                                   GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
                      });
}

struct IconMatch {
  std::wstring kind;
  long long differing = -1;  // pixels that differ from the best candidate
};

// Which of the system's standard icons the box's icon control shows on the
// screen: each candidate is drawn where the control would draw it (its
// top-left corner, or centred) on the control's background colour, and the
// one whose pixels all agree wins.
IconMatch MatchIcon(HWND icon_control) {
  RECT rect = {};
  GetWindowRect(icon_control, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const std::vector<DWORD> seen = ScreenPixels(rect);
  IconMatch best;
  if (seen.empty()) return best;
  const DWORD background = seen.front();
  const struct {
    LPCWSTR id;
    const wchar_t* kind;
  } candidates[] = {
      {IDI_HAND, L"error"},         {IDI_QUESTION, L"question"},
      {IDI_EXCLAMATION, L"warning"}, {IDI_ASTERISK, L"information"},
      {IDI_APPLICATION, L"application"},
  };
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  const POINT places[] = {{0, 0}, {(width - cx) / 2, (height - cy) / 2}};
  bool plain = true;
  for (DWORD pixel : seen) plain = plain && pixel == background;
  if (plain) {
    best.kind = L"none";
    best.differing = 0;
    return best;
  }
  for (const auto& candidate : candidates) {
    const HICON icon = LoadIconW(nullptr, candidate.id);
    if (icon == nullptr) continue;
    for (const POINT& place : places) {
      const std::vector<DWORD> drawn = DrawnIcon(icon, width, height, place.x, place.y, background);
      if (drawn.size() != seen.size()) continue;
      long long differing = 0;
      for (std::size_t i = 0; i < seen.size(); ++i) differing += seen[i] != drawn[i] ? 1 : 0;
      if (best.differing < 0 || differing < best.differing) {
        best.kind = candidate.kind;
        best.differing = differing;
      }
    }
  }
  if (best.differing != 0) best.kind = L"unknown";
  return best;
}

void BoxStyle(const Options& options, Json* json) {
  if (options.positional.size() != 1) Fail(L"usage: box-style HWND");
  const HWND box = ParseHandle(options.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  const HWND icon = GetDlgItem(box, kMessageBoxIconId);
  DWORD_PTR icon_handle = 0;
  if (icon != nullptr && StyleVisible(icon)) {
    SendMessageTimeoutW(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &icon_handle);
  }
  IconMatch match;
  if (icon_handle == 0) {
    match.kind = L"none";
    match.differing = 0;
  } else {
    // The box may not have painted its icon yet.
    const ULONGLONG deadline = GetTickCount64() + 3000;
    for (;;) {
      match = MatchIcon(icon);
      if (match.differing == 0 && match.kind != L"none") break;
      if (GetTickCount64() >= deadline) break;
      Sleep(50);
    }
  }
  json->Key("icon").String(match.kind);
  json->Key("icon_differing_pixels").Int(match.differing);
  // The default button is the one drawn as the default push button.
  long long default_id = -1;
  for (HWND child : ChildWindows(box)) {
    if (GetParent(child) != box || ClassOf(child) != L"Button" || !StyleVisible(child)) continue;
    const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) default_id = GetDlgCtrlID(child);
  }
  json->Key("default_id").Int(default_id);
}

// --- files and folders ---------------------------------------------------------------

void Folders(Json* json) {
  wchar_t windows[MAX_PATH] = {};
  wchar_t system[MAX_PATH] = {};
  wchar_t desktop[MAX_PATH] = {};
  if (GetWindowsDirectoryW(windows, MAX_PATH) == 0) Fail(L"GetWindowsDirectory: " + ErrorText(GetLastError()));
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) Fail(L"GetSystemDirectory: " + ErrorText(GetLastError()));
  const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop);
  if (result != S_OK) Fail(L"SHGetFolderPath: " + ErrorText(static_cast<DWORD>(result)));
  json->Key("windows").String(windows);
  json->Key("system").String(system);
  json->Key("desktop").String(desktop);
}

void FileAttributes(const Options& options, Json* json) {
  if (options.positional.size() != 1) Fail(L"usage: file-attrs PATH");
  const DWORD attributes = GetFileAttributesW(options.positional[0].c_str());
  json->Key("exists").Bool(attributes != INVALID_FILE_ATTRIBUTES);
  json->Key("attributes").Int(attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<long long>(attributes));
  if (attributes == INVALID_FILE_ATTRIBUTES) json->Key("error").Int(GetLastError());
}

void SetFileAttributesCommand(const Options& options, Json* json) {
  if (options.positional.size() != 2) Fail(L"usage: set-file-attrs PATH ATTRS");
  const DWORD attributes = static_cast<DWORD>(ParseNumber(options.positional[1]));
  if (!SetFileAttributesW(options.positional[0].c_str(), attributes)) {
    Fail(L"SetFileAttributes: " + ErrorText(GetLastError()));
  }
  json->Key("attributes").Int(GetFileAttributesW(options.positional[0].c_str()));
}

// --- starting a program ------------------------------------------------------------------

// Windows runs each Run entry of the registry at logon as a command line,
// with no application name: the program is whatever the command line's
// first token names.
int Launch(const Options& options, Json* json) {
  if (options.positional.empty() || options.positional.size() > 2) {
    Fail(L"usage: launch COMMAND_LINE [DIR]");
  }
  std::wstring command_line = options.positional[0];
  std::vector<wchar_t> writable(command_line.begin(), command_line.end());
  writable.push_back(L'\0');
  const wchar_t* folder = options.positional.size() == 2 ? options.positional[1].c_str() : nullptr;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, folder,
                      &startup, &process)) {
    Fail(L"CreateProcess: " + ErrorText(GetLastError()));
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  json->Key("command_line").String(command_line);
  json->Key("pid").Int(process.dwProcessId);
  json->Key("exit_code").Int(exit_code);
  return static_cast<int>(exit_code);
}

int Run(int argc, wchar_t** argv) {
  if (argc < 2) Fail(L"usage: probe COMMAND ...");
  const std::wstring command = argv[1];
  const Options options = ParseOptions(argc, argv, 2);
  Json json;
  json.BeginObject();
  json.Key("ok").Bool(true);
  int exit_code = 0;
  if (command == L"snapshot") {
    Snapshot(options, &json);
  } else if (command == L"boxes") {
    Boxes(options, &json);
  } else if (command == L"press") {
    Press(options, &json);
  } else if (command == L"window") {
    Window(options, &json);
  } else if (command == L"click") {
    Click(options, &json);
  } else if (command == L"command") {
    Command(options, &json);
  } else if (command == L"close") {
    Post(options, WM_CLOSE, 0, &json);
  } else if (command == L"menu") {
    Menu(options, &json);
  } else if (command == L"ps") {
    Ps(&json);
  } else if (command == L"kill-selvix") {
    KillSelvix(&json);
  } else if (command == L"reg-get") {
    RegGet(options, &json);
  } else if (command == L"reg-list") {
    RegList(options, &json);
  } else if (command == L"reg-set") {
    RegSet(options, &json);
  } else if (command == L"reg-delete-key") {
    RegDeleteKey(options, &json);
  } else if (command == L"reg-delete-value") {
    RegDeleteValue(options, &json);
  } else if (command == L"box-style") {
    BoxStyle(options, &json);
  } else if (command == L"folders") {
    Folders(&json);
  } else if (command == L"file-attrs") {
    FileAttributes(options, &json);
  } else if (command == L"set-file-attrs") {
    SetFileAttributesCommand(options, &json);
  } else if (command == L"launch") {
    exit_code = Launch(options, &json);
  } else {
    Fail(L"unknown command " + command);
  }
  json.EndObject();
  Print(json.Text());
  return exit_code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    return Run(argc, argv);
  } catch (const Failure& failure) {
    Json json;
    json.BeginObject();
    json.Key("ok").Bool(false);
    json.Key("error").String(failure.message);
    json.EndObject();
    Print(json.Text());
    return 1;
  }
}
