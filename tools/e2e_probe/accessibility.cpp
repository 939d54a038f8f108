// The probe as a screen reader and a keyboard user meet the program: what
// MSAA (AccessibleObjectFromWindow) reads of the main window and its
// controls (names, roles, states, the focused control), the state and focus
// changes the program announces (WinEvents), and keys pressed as a user
// presses them (SendInput to the main window, brought to the foreground).
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "probe.h"

namespace probe {

namespace {

void EnsureCom() {
  static const HRESULT initialised = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(initialised)) Fail(L"CoInitializeEx: " + ErrorText(static_cast<DWORD>(initialised)));
}

// An IAccessible released at the end of its scope.
class Accessible {
 public:
  Accessible() = default;
  explicit Accessible(IAccessible* object) : object_(object) {}
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;
  ~Accessible() {
    if (object_) object_->Release();
  }
  IAccessible* get() const { return object_; }
  IAccessible** out() { return &object_; }

 private:
  IAccessible* object_ = nullptr;
};

VARIANT ChildId(long id) {
  VARIANT child;
  VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

// The client object of a window, as a screen reader gets it.
void ClientObject(HWND window, Accessible* object) {
  const HRESULT got = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                 IID_IAccessible,
                                                 reinterpret_cast<void**>(object->out()));
  if (FAILED(got) || !object->get()) {
    Fail(L"AccessibleObjectFromWindow: " + ErrorText(static_cast<DWORD>(got)));
  }
}

// An IAccessible from a VARIANT holding an IDispatch; null otherwise.
IAccessible* AccessibleOf(const VARIANT& value) {
  if (value.vt != VT_DISPATCH || !value.pdispVal) return nullptr;
  IAccessible* object = nullptr;
  value.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
  return object;
}

// "name", "role" and "state" of an object (or of its simple child), null
// where it answers none; "id": the control id of the object's window.
void DescribeObject(IAccessible* object, long child_id, Json* json) {
  const VARIANT child = ChildId(child_id);
  BSTR name = nullptr;
  const HRESULT named = object->get_accName(child, &name);
  json->Key("name");
  if (named == S_OK && name) {
    json->String(std::wstring(name, SysStringLen(name)));
  } else {
    json->Null();
  }
  SysFreeString(name);
  BSTR description = nullptr;
  const HRESULT described = object->get_accDescription(child, &description);
  json->Key("description");
  if (described == S_OK && description) {
    json->String(std::wstring(description, SysStringLen(description)));
  } else {
    json->Null();
  }
  SysFreeString(description);
  for (const char* key : {"role", "state"}) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT read = key[0] == 'r' ? object->get_accRole(child, &value)
                                       : object->get_accState(child, &value);
    json->Key(key);
    if (SUCCEEDED(read) && value.vt == VT_I4) {
      json->Int(value.lVal);
    } else {
      json->Null();
    }
    VariantClear(&value);
  }
  HWND window = nullptr;
  json->Key("id");
  if (child_id == CHILDID_SELF && SUCCEEDED(WindowFromAccessibleObject(object, &window)) && window) {
    json->Int(GetDlgCtrlID(window));
  } else {
    json->Null();
  }
}

// An object a screen reader met: one that stands for a child window is read
// as that window's client object, the way a screen reader goes on into it.
void DescribeMet(IAccessible* object, HWND parent, Json* json) {
  HWND window = nullptr;
  if (SUCCEEDED(WindowFromAccessibleObject(object, &window)) && window && window != parent) {
    Accessible client;
    ClientObject(window, &client);
    DescribeObject(client.get(), CHILDID_SELF, json);
  } else {
    DescribeObject(object, CHILDID_SELF, json);
  }
}

// What the client object of the main window says has the focus.
void DescribeFocus(IAccessible* client, HWND window, Json* json) {
  VARIANT focus;
  VariantInit(&focus);
  json->Key("focus");
  if (FAILED(client->get_accFocus(&focus))) {
    json->Null();
    return;
  }
  if (Accessible focused(AccessibleOf(focus)); focused.get()) {
    json->BeginObject();
    DescribeMet(focused.get(), window, json);
    json->EndObject();
  } else if (focus.vt == VT_I4) {
    json->BeginObject();
    DescribeObject(client, focus.lVal, json);
    json->EndObject();
  } else {
    json->Null();
  }
  VariantClear(&focus);
}

// The children a screen reader walks from the main window's client object.
void DescribeChildren(IAccessible* client, HWND window, Json* json) {
  long count = 0;
  json->Key("children").BeginArray();
  if (FAILED(client->get_accChildCount(&count)) || count <= 0) {
    json->EndArray();
    return;
  }
  std::vector<VARIANT> children(static_cast<std::size_t>(count));
  long got = 0;
  if (SUCCEEDED(AccessibleChildren(client, 0, count, children.data(), &got))) {
    for (long i = 0; i < got; ++i) {
      VARIANT& child = children[static_cast<std::size_t>(i)];
      json->BeginObject();
      if (Accessible object(AccessibleOf(child)); object.get()) {
        DescribeMet(object.get(), window, json);
      } else if (child.vt == VT_I4) {
        DescribeObject(client, child.lVal, json);
      }
      json->EndObject();
      VariantClear(&child);
    }
  }
  json->EndArray();
}

// The announcements recorded since the last "win-events".
struct WinEvent {
  DWORD event;
  HWND window;
  LONG object;
  LONG child;
  DWORD pid;
};
std::vector<WinEvent> events;
CRITICAL_SECTION events_lock;  // set up before the event thread starts

class EventsHeld {
 public:
  EventsHeld() { EnterCriticalSection(&events_lock); }
  ~EventsHeld() { LeaveCriticalSection(&events_lock); }
  EventsHeld(const EventsHeld&) = delete;
  EventsHeld& operator=(const EventsHeld&) = delete;
};

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                          DWORD) {
  if (event != EVENT_OBJECT_FOCUS && event != EVENT_OBJECT_STATECHANGE) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const EventsHeld held;
  events.push_back({event, window, object, child, pid});
}

// The thread that receives the announcements: an out-of-context hook calls
// back through its message queue.
DWORD WINAPI EventThread(void* ready) {
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_STATECHANGE, nullptr,
                                             RecordEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here on
  SetEvent(static_cast<HANDLE>(ready));
  if (!hook) return 1;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// Starts listening once; false when no hook could be set.
bool ListenForEvents() {
  static HANDLE thread = nullptr;
  if (thread) return WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
  InitializeCriticalSection(&events_lock);
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread = CreateThread(nullptr, 0, EventThread, ready, 0, nullptr);
  if (thread) WaitForSingleObject(ready, 5000);
  CloseHandle(ready);
  return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT;
}

struct KeyName {
  const wchar_t* name;
  WORD key;
};
const KeyName kKeys[] = {
    {L"tab", VK_TAB},     {L"space", VK_SPACE},   {L"enter", VK_RETURN}, {L"escape", VK_ESCAPE},
    {L"left", VK_LEFT},   {L"right", VK_RIGHT},   {L"up", VK_UP},        {L"down", VK_DOWN},
    {L"alt", VK_MENU},    {L"shift", VK_SHIFT},   {L"ctrl", VK_CONTROL}, {L"f4", VK_F4},
    {L"f10", VK_F10},
};

// A key by its name, or a letter or digit by itself ("a", "1").
WORD KeyOf(const std::wstring& name) {
  for (const KeyName& key : kKeys) {
    if (name == key.name) return key.key;
  }
  if (name.size() == 1 && ((name[0] >= L'a' && name[0] <= L'z') || (name[0] >= L'0' && name[0] <= L'9'))) {
    return static_cast<WORD>(towupper(name[0]));
  }
  Fail(L"unknown key " + name);
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  const bool extended = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0u) | (up ? KEYEVENTF_KEYUP : 0u);
  return input;
}

// One chord ("shift+tab"): every key down in order, then up in reverse. A
// last key held ("space*3") goes down that many times before it comes up,
// as a key held down repeats.
std::vector<INPUT> Chord(const std::wstring& word) {
  std::vector<WORD> keys;
  long long presses = 1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = word.find(L'+', start);
    std::wstring name = word.substr(start, plus == std::wstring::npos ? plus : plus - start);
    if (plus == std::wstring::npos && name.find(L'*') != std::wstring::npos) {
      presses = ParseNumber(name.substr(name.find(L'*') + 1));
      name.erase(name.find(L'*'));
    }
    keys.push_back(KeyOf(name));
    if (plus == std::wstring::npos) break;
    start = plus + 1;
  }
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(KeyInput(key, false));
  for (long long press = 1; press < presses; ++press) inputs.push_back(KeyInput(keys.back(), false));
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) inputs.push_back(KeyInput(*key, true));
  return inputs;
}

}  // namespace

// The main window's (or a dialog's) controls as MSAA reads each (its client object), the
// children a screen reader walks from the window, and the focused control.
void AccessibilityCommand(const Args& args, Json* json) {
  EnsureCom();
  // A box or dialog by its handle, else the main window.
  const HWND window = args.positional.empty() ? MainWindow(args.pid) : ParseHandle(args.positional[0]);
  if (!IsWindow(window)) Fail(L"no such window");
  json->Key("controls").BeginArray();
  for (HWND control : ChildWindows(window)) {
    if (GetParent(control) != window) continue;
    Accessible object;
    ClientObject(control, &object);
    json->BeginObject();
    json->Key("hwnd").Handle(control);
    json->Key("class").String(ClassOf(control));
    json->Key("visible").Bool(StyleVisible(control));
    DescribeObject(object.get(), CHILDID_SELF, json);
    json->EndObject();
  }
  json->EndArray();
  Accessible client;
  ClientObject(window, &client);
  DescribeChildren(client.get(), window, json);
  DescribeFocus(client.get(), window, json);
}

// What the main window's client object says has the focus, alone (quicker
// than "acc").
void AccessibleFocusCommand(const Args& args, Json* json) {
  EnsureCom();
  const HWND window = MainWindow(args.pid);
  Accessible client;
  ClientObject(window, &client);
  DescribeFocus(client.get(), window, json);
}

// A control's default action as a screen reader (or UI Automation's MSAA
// proxy) finds and does it: its name, and the result of doing it.
void AccessibleDefaultActionCommand(const Args& args, Json* json) {
  EnsureCom();
  const HWND window = MainWindow(args.pid);
  const long id = static_cast<long>(ParseNumber(args.positional[0]));
  HWND control = GetDlgItem(window, static_cast<int>(id));
  if (!control) Fail(L"no control with id " + args.positional[0]);
  Accessible object;
  ClientObject(control, &object);
  const VARIANT self = ChildId(CHILDID_SELF);
  BSTR action = nullptr;
  const HRESULT named = object.get()->get_accDefaultAction(self, &action);
  json->Key("action");
  if (named == S_OK && action) {
    json->String(std::wstring(action, SysStringLen(action)));
  } else {
    json->Null();
  }
  SysFreeString(action);
  json->Key("result").Int(static_cast<long long>(object.get()->accDoDefaultAction(self)));
}

// The focus and state changes announced by the program's windows since the
// last call (the first call starts listening and returns none).
void WinEventsCommand(const Args& args, Json* json) {
  if (!ListenForEvents()) Fail(L"SetWinEventHook failed");
  std::vector<WinEvent> taken;
  {
    const EventsHeld held;
    taken.swap(events);
  }
  json->Key("events").BeginArray();
  for (const WinEvent& event : taken) {
    if (args.pid != 0 && event.pid != args.pid) continue;
    json->BeginObject();
    json->Key("event").String(event.event == EVENT_OBJECT_FOCUS ? L"focus" : L"state");
    json->Key("hwnd").Handle(event.window);
    json->Key("id").Int(GetDlgCtrlID(event.window));
    json->Key("object").Int(event.object);
    json->Key("child").Int(event.child);
    json->EndObject();
  }
  json->EndArray();
}

namespace {

// Brings `window` to the foreground and sends the inputs.
void SendTo(HWND window, std::vector<INPUT>& inputs, Json* json) {
  SetForegroundWindow(window);
  const ULONGLONG deadline = GetTickCount64() + 3000;
  while (GetForegroundWindow() != window && GetTickCount64() < deadline) Sleep(20);
  if (GetForegroundWindow() != window) Fail(L"the window did not come to the foreground");
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size()) Fail(L"SendInput: " + ErrorText(GetLastError()));
  json->Key("sent").Int(sent);
}

std::vector<INPUT> Chords(const std::vector<std::wstring>& words, std::size_t from) {
  std::vector<INPUT> inputs;
  for (std::size_t at = from; at < words.size(); ++at) {
    const std::vector<INPUT> chord = Chord(words[at]);
    inputs.insert(inputs.end(), chord.begin(), chord.end());
  }
  return inputs;
}

}  // namespace

// Brings the main window to the foreground and presses the keys, one chord
// a word ("tab", "shift+tab", "space", "alt", ...).
void KeysCommand(const Args& args, Json* json) {
  std::vector<INPUT> inputs = Chords(args.positional, 0);
  SendTo(MainWindow(args.pid), inputs, json);
}

// The same on a box or dialog, by its handle.
void BoxKeysCommand(const Args& args, Json* json) {
  const HWND box = ParseHandle(args.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  std::vector<INPUT> inputs = Chords(args.positional, 1);
  SendTo(box, inputs, json);
}

// Types text into a box or dialog, brought to the foreground, as the
// keyboard would (each character a key of its own, Unicode included).
void TypeCommand(const Args& args, Json* json) {
  const HWND box = ParseHandle(args.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  std::vector<INPUT> inputs;
  for (const wchar_t c : args.positional[1]) {
    for (const bool up : {false, true}) {
      INPUT input = {};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = c;
      input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0u);
      inputs.push_back(input);
    }
  }
  SendTo(box, inputs, json);
}

}  // namespace probe
