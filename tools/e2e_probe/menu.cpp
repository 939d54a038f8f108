// What the probe does inside the program's UI thread through probe_hook.dll
// (see hook_protocol.h): reading the main window's menu (menus are private to
// their process) and sending it WM_DPICHANGED (the message carries a
// pointer).
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "hook_protocol.h"
#include "probe.h"

namespace probe {

namespace {

// Gives the folder of the running executable (a null module handle means the process's own), with
// its trailing separator kept so that a file name can be appended directly. A path without a
// separator gives an empty string.
std::wstring ModuleFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) Fail(L"GetModuleFileName: " + ErrorText(GetLastError()));
    // The returned length leaves out the terminator, so a path that fits is shorter than the
    // buffer. A length equal to the buffer size means the path was cut off, and the loop tries
    // again with double the room: 260, then 520 characters.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const std::size_t slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The hook procedure of probe_hook.dll (beside probe.exe), loaded once.
struct HookDll {
  HMODULE module = nullptr;
  HOOKPROC proc = nullptr;
};

const HookDll& LoadHookDll() {
  static HookDll dll;
  // proc is stored last, after both the load and the lookup succeeded, so a non-null proc means
  // the whole struct is filled in. The DLL is not freed here, which keeps proc and module usable
  // for later hooks.
  if (dll.proc != nullptr) return dll;
  const std::wstring path = ModuleFolder() + L"probe_hook.dll";
  const HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) Fail(L"LoadLibrary " + path + L": " + ErrorText(GetLastError()));
  const HOOKPROC proc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(module, kHookProcName)));
  if (proc == nullptr) Fail(L"GetProcAddress: " + ErrorText(GetLastError()));
  dll.module = module;
  dll.proc = proc;
  return dll;
}

class Mapping {
 public:
  explicit Mapping(const std::wstring& name) {
    // INVALID_HANDLE_VALUE backs the section with the paging file instead of a file on disk; the
    // name is what lets the other process open the same memory.
    handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kMappingSize,
                                 name.c_str());
    if (handle_ == nullptr) Fail(L"CreateFileMapping: " + ErrorText(GetLastError()));
    view_ = MapViewOfFile(handle_, FILE_MAP_ALL_ACCESS, 0, 0, kMappingSize);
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

  char* Data() const { return static_cast<char*>(view_); }

 private:
  HANDLE handle_ = nullptr;
  void* view_ = nullptr;
};

class Hook {
 public:
  Hook(HOOKPROC proc, HMODULE module, DWORD thread) {
    // Hooking a thread of another process requires the procedure to be in a DLL, which Windows
    // loads there; that is why the module goes along with it.
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (hook_ == nullptr) Fail(L"SetWindowsHookEx: " + ErrorText(GetLastError()));
  }
  ~Hook() { UnhookWindowsHookEx(hook_); }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

 private:
  HHOOK hook_ = nullptr;
};

// Sends the main window the registered message `name` with the hook in its
// thread, after `prepare` has written any request into the section; returns
// the hook's answer (a JSON object's text).
template <typename Prepare>
std::string AskHook(HWND window, const wchar_t* name, Prepare prepare) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  const HookDll& dll = LoadHookDll();
  const UINT message = RegisterWindowMessageW(name);
  if (message == 0) Fail(L"RegisterWindowMessage: " + ErrorText(GetLastError()));

  // Declared before the hook, so the section exists before the message is sent and outlives the
  // hook.
  Mapping mapping(MappingName(GetCurrentProcessId()));
  // A zero count marks "no answer yet": if it is still zero after the send, the hook wrote
  // nothing.
  DWORD length = 0;
  std::memcpy(mapping.Data(), &length, sizeof length);
  prepare(mapping.Data());
  {
    Hook hook(dll.proc, dll.module, thread);
    DWORD_PTR result = 0;
    // The send is synchronous, so the answer is in the section once it succeeds. SMTO_ABORTIFHUNG
    // gives up early on a hung thread instead of waiting out the timeout.
    if (!SendMessageTimeoutW(window, message, GetCurrentProcessId(), 0, SMTO_ABORTIFHUNG,
                             kSendTimeoutMs, &result)) {
      Fail(L"the program did not answer: " + ErrorText(GetLastError()));
    }
    std::memcpy(&length, mapping.Data(), sizeof length);
  }
  if (length == 0) Fail(L"the hook gave no answer");
  return std::string(mapping.Data() + sizeof length, length);
}

}  // namespace

void MenuCommand(const Args& args, Json* json) {
  const HWND window = MainWindow(args.pid);
  // Reading the menu needs no request, so the prepare step does nothing.
  const std::string menu = AskHook(window, kMenuMessage, [](char*) {});
  json->Key("hwnd").Handle(window);
  json->Key("menu").Verbatim(menu);
}

void DpiChangedCommand(const Args& args, Json* json) {
  DpiRequest request = {};
  request.dpi = static_cast<int>(ParseNumber(args.positional[0]));
  request.suggested = {static_cast<LONG>(ParseNumber(args.positional[1])),
                       static_cast<LONG>(ParseNumber(args.positional[2])),
                       static_cast<LONG>(ParseNumber(args.positional[3])),
                       static_cast<LONG>(ParseNumber(args.positional[4]))};
  // WM_DPICHANGED carries the resolution in 16-bit halves of wParam, hence the limit of 65535.
  if (request.dpi <= 0 || request.dpi > 0xFFFF) Fail(L"no such resolution");
  const HWND window = MainWindow(args.pid);
  const std::string answer = AskHook(window, kDpiMessage, [&request](char* section) {
    // The request starts at 65536 - 64 = 65472 and takes 20 bytes (an int and four LONGs), so it
    // fits in the section's tail, far from the count at the start.
    std::memcpy(section + kRequestOffset, &request, sizeof request);
  });
  json->Key("hwnd").Handle(window);
  json->Key("sent").Verbatim(answer);
}

}  // namespace probe
