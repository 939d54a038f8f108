// The object behind a window of the program's own class: given to
// CreateWindowExW as its creation parameter, kept in the window's user data
// from WM_NCCREATE on, and handed the window's handle there.
#pragma once

#include <windows.h>

namespace selvix::win32 {

// The window's owner as its window procedure finds it; null before
// WM_NCCREATE (WM_GETMINMAXINFO comes first).
template <typename Owner>
Owner* OwnerOf(HWND window, UINT message, LPARAM lParam, HWND Owner::*handle) {
  if (message == WM_NCCREATE) {
    auto* owner =
        static_cast<Owner*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    owner->*handle = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return owner;
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace selvix::win32
