#include "win32/window_class.h"

#include <exception>

namespace selvix::win32 {

bool Window::RegisterWindowClass(const WindowClass& windowClass, HINSTANCE instance) {
  WNDCLASSEXW fields = {};
  fields.cbSize = sizeof fields;
  fields.style = windowClass.style;
  fields.lpfnWndProc = Procedure;
  fields.hInstance = instance;
  fields.hIcon = windowClass.icon;
  fields.hIconSm = windowClass.smallIcon;
  fields.hCursor = windowClass.cursor;
  fields.hbrBackground = windowClass.background;
  fields.lpszClassName = windowClass.name;
  return RegisterClassExW(&fields) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Window::CreateWindowOf(const WindowClass& windowClass, HINSTANCE instance, DWORD exStyle,
                            const wchar_t* title, DWORD style, RECT place, HWND parent,
                            HMENU menu) {
  if (!RegisterWindowClass(windowClass, instance)) return false;
  // The window procedure keeps the handle in hwnd_ as the window is created.
  CreateWindowExW(exStyle, windowClass.name, title, style, place.left, place.top,
                  place.right - place.left, place.bottom - place.top, parent, menu, instance, this);
  return hwnd_ != nullptr;
}

// Messages that come before WM_NCCREATE (WM_GETMINMAXINFO) find no object and
// get the system's answer.
LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = nullptr;
  if (message == WM_NCCREATE) {
    window = static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  } else {
    window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);

  LRESULT answer = 0;
  try {
    answer = window->OnMessage(message, wParam, lParam);
  } catch (const std::exception& failure) {
    answer = window->OnFailure(message, failure.what());
  } catch (...) {
    answer = window->OnFailure(message, "");
  }
  if (message == WM_NCDESTROY) {
    window->hwnd_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }
  return answer;
}

}  // namespace selvix::win32
