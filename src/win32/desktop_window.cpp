#include "win32/desktop_window.h"

#include <exception>

#include "form/handlers.h"
#include "form/program.h"
#include "ports/messages.h"
#include "win32/hotkeys_dialog.h"

namespace selvix::win32 {

namespace {
constexpr wchar_t kClassName[] = L"SelvixDesktop";
}  // namespace

DesktopWindow::~DesktopWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool DesktopWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;
  // A tool window: no taskbar button even if something should show it.
  CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                  instance, this);
  if (!hwnd_) return false;
  hotkeys_ = LoadHotkeys(program_.registry);
  taken_ = RegisterHotkeys(*this, hotkeys_);
  return true;
}

LRESULT CALLBACK DesktopWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window = static_cast<DesktopWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<DesktopWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_POWERBROADCAST:
      window->OnPowerBroadcast(wParam);
      return TRUE;
    case WM_HOTKEY:
      window->OnHotkey(wParam);
      return 0;
    case WM_NCDESTROY:
      window->hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Windows sends PBT_APMRESUMEAUTOMATIC after every resume, whoever woke the
// machine. Resumed shows nothing; nothing may leave the window procedure.
void DesktopWindow::OnPowerBroadcast(WPARAM event) {
  if (event != PBT_APMRESUMEAUTOMATIC) return;
  try {
    Resumed(program_);
  } catch (...) {
  }
}

// A hotkey switches as a click does, boxes included.
void DesktopWindow::OnHotkey(WPARAM id) {
  try {
    HotkeyPressed(program_, static_cast<int>(id));
  } catch (const std::exception& failure) {
    ShowErrorBox(program_.dialogs, failure.what());
  } catch (...) {
    ShowErrorBox(program_.dialogs, "");
  }
}

void DesktopWindow::EditHotkeys() {
  if (!hwnd_) return;
  ShowHotkeysDialog(instance_, owner_, hotkeys_, taken_,
                    [this](const HotkeyValues& values) { return ApplyHotkeys(values); });
}

HotkeyTaken DesktopWindow::ApplyHotkeys(const HotkeyValues& values) {
  hotkeys_ = values;
  SaveHotkeys(program_.registry, hotkeys_);
  taken_ = RegisterHotkeys(*this, hotkeys_);
  return taken_;
}

bool DesktopWindow::Register(int id, std::uint32_t modifiers, std::uint32_t key) {
  return RegisterHotKey(hwnd_, id, modifiers, key) != FALSE;
}

void DesktopWindow::Unregister(int id) { UnregisterHotKey(hwnd_, id); }

}  // namespace selvix::win32
