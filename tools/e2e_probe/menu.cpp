// The probe's view of the main window's menu. Menus are private to their
// process, so probe_hook.dll reads it inside the program's UI thread; see
// hook_protocol.h for how the answer comes back.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "hook_protocol.h"
#include "probe.h"

namespace probe {

namespace {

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

// The hook procedure of probe_hook.dll (beside probe.exe), loaded once.
struct HookDll {
  HMODULE module = nullptr;
  HOOKPROC proc = nullptr;
};

const HookDll& LoadHookDll() {
  static HookDll dll;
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
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (hook_ == nullptr) Fail(L"SetWindowsHookEx: " + ErrorText(GetLastError()));
  }
  ~Hook() { UnhookWindowsHookEx(hook_); }
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;

 private:
  HHOOK hook_ = nullptr;
};

}  // namespace

void MenuCommand(const Args& args, Json* json) {
  const HWND window = MainWindow(args.pid);
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  const HookDll& dll = LoadHookDll();
  const UINT message = RegisterWindowMessageW(kMenuMessage);
  if (message == 0) Fail(L"RegisterWindowMessage: " + ErrorText(GetLastError()));

  Mapping mapping(MappingName(GetCurrentProcessId()));
  DWORD length = 0;
  std::memcpy(mapping.Data(), &length, sizeof length);
  {
    Hook hook(dll.proc, dll.module, thread);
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

}  // namespace probe
