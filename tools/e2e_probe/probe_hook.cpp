// probe_hook.dll: loaded by Windows into the program's UI thread through the
// probe's WH_CALLWNDPROC hook. Menus are private to their process, so the
// menu's items, ids and check marks can only be read from inside it; see
// hook_protocol.h for how the answer gets back to the probe.
#include <windows.h>

#include <cstring>
#include <string>

#include "hook_protocol.h"
#include "json_writer.h"

namespace {

// Writes one menu level as an array, so the caller must have written the key first. Submenus nest
// through recursion, and the depth test limits the output to nine levels, 0 to 8. A count of -1
// for an invalid menu skips the loop and leaves an empty array.
void DescribeMenu(HMENU menu, probe::Json* json, int depth) {
  json->BeginArray();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    // Set afresh for each item because GetMenuItemInfoW overwrites `cch` with the text's length.
    // One less than the array's size keeps its last element zero.
    info.cch = static_cast<UINT>(sizeof text / sizeof text[0] - 1);
    // An unreadable item is left out, but "position" is the real index, so the later items keep
    // their true places.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    json->BeginObject();
    json->Key("position").Int(i);
    json->Key("id").Int(static_cast<long long>(info.wID));
    json->Key("text").String((info.fType & MFT_SEPARATOR) != 0 ? std::wstring() : text);
    json->Key("separator").Bool((info.fType & MFT_SEPARATOR) != 0);
    json->Key("checked").Bool((info.fState & MFS_CHECKED) != 0);
    // MFS_DISABLED has the same value as MFS_GRAYED and spans two bits; either of them set is
    // reported as grayed.
    json->Key("grayed").Bool((info.fState & MFS_DISABLED) != 0);
    json->Key("radio").Bool((info.fType & MFT_RADIOCHECK) != 0);
    if (info.hSubMenu != nullptr && depth < 8) {
      json->Key("items");
      DescribeMenu(info.hSubMenu, json, depth + 1);
    }
    json->EndObject();
  }
  json->EndArray();
}

void WriteAnswer(DWORD probe_pid, const probe::Json& json);

// Runs inside the hooked program, so the pid and thread are the program's own and not the probe's.
// "has_menu" tells a window without a menu from one whose menu is empty, as "items" is an empty
// array for both.
void AnswerMenu(HWND window, DWORD probe_pid) {
  probe::Json json;
  json.BeginObject();
  json.Key("pid").Int(GetCurrentProcessId());
  json.Key("thread").Int(GetCurrentThreadId());
  const HMENU menu = GetMenu(window);
  json.Key("has_menu").Bool(menu != nullptr);
  json.Key("items");
  if (menu != nullptr) {
    DescribeMenu(menu, &json, 0);
  } else {
    json.BeginArray().EndArray();
  }
  json.EndObject();
  WriteAnswer(probe_pid, json);
}

// Sends WM_DPICHANGED as the probe asked; answers with what the window
// returned.
void SendDpiChanged(HWND window, DWORD probe_pid) {
  const std::wstring name = probe::MappingName(probe_pid);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
  if (mapping == nullptr) return;
  // Zeroed so that a failed mapping view leaves dpi at 0, and the test below then returns without
  // sending or answering anything.
  probe::DpiRequest request = {};
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, probe::kMappingSize);
  if (view != nullptr) {
    std::memcpy(&request, static_cast<const char*>(view) + probe::kRequestOffset, sizeof request);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  if (request.dpi <= 0) return;
  // WM_DPICHANGED carries the DPI in both halves of wParam: 144 becomes 0x00900090. Its lParam
  // points to the suggested rectangle, an address valid only in this process. SendMessageW returns
  // after the window has handled it, so the local `request` lives long enough.
  const WORD dpi = static_cast<WORD>(request.dpi);
  const LRESULT result =
      SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&request.suggested));
  probe::Json json;
  json.BeginObject();
  json.Key("dpi").Int(request.dpi);
  json.Key("result").Int(static_cast<long long>(result));
  json.EndObject();
  WriteAnswer(probe_pid, json);
}

// Lays the answer out as a DWORD length followed by the UTF-8 text without a terminator. The
// mapping is named after the probe's pid and only opened here, so if it does not exist the answer
// is dropped.
void WriteAnswer(DWORD probe_pid, const probe::Json& json) {
  const std::wstring name = probe::MappingName(probe_pid);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str());
  if (mapping == nullptr) return;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, probe::kMappingSize);
  if (view != nullptr) {
    const std::string& text = json.Text();
    const DWORD room = probe::kMappingSize - sizeof(DWORD);
    // Text that does not fit is reported as length 0, not cut into broken JSON.
    const DWORD length = text.size() < room ? static_cast<DWORD>(text.size()) : 0;
    std::memcpy(static_cast<char*>(view) + sizeof(DWORD), text.data(), length);
    // The length goes in after the text it counts, so it is not set before the copy is made.
    std::memcpy(view, &length, sizeof length);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int code, WPARAM wparam,
                                                                   LPARAM lparam);

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeCallWndProc(int code, WPARAM wparam,
                                                                   LPARAM lparam) {
  if (code == HC_ACTION && lparam != 0) {
    // Registering the same string yields the same message number in every process of the session,
    // so the probe and this hook agree on it. The statics do this once, on the first call that
    // gets here.
    static const UINT menu_message = RegisterWindowMessageW(probe::kMenuMessage);
    static const UINT dpi_message = RegisterWindowMessageW(probe::kDpiMessage);
    const CWPSTRUCT* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    // Registration returns 0 on failure, which is also WM_NULL, so without the zero test ordinary
    // WM_NULL messages would be taken for requests. wParam carries the probe's pid, which names
    // the mapping to answer in.
    if (menu_message != 0 && message->message == menu_message) {
      AnswerMenu(message->hwnd, static_cast<DWORD>(message->wParam));
    } else if (dpi_message != 0 && message->message == dpi_message) {
      SendDpiChanged(message->hwnd, static_cast<DWORD>(message->wParam));
    }
  }
  // Requests are passed on like other messages, so further hooks in the chain still see them; the
  // null handle is fine, as CallNextHookEx ignores that parameter.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}
