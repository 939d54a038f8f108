#include "win32/desktop_window.h"

#include "form/handlers.h"

namespace selvix::win32 {

namespace {
constexpr wchar_t kClassName[] = L"SelvixDesktop";
}  // namespace

DesktopWindow::~DesktopWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool DesktopWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;
  // A tool window: no taskbar button even if something should show it.
  CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                  instance, this);
  return hwnd_ != nullptr;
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

}  // namespace selvix::win32
