// The base of the program's own window classes. A window is an object that
// derives from Window: its class is registered the first time one is
// created, the window is bound to its object from WM_NCCREATE (given to
// CreateWindowExW as its creation parameter, kept in the window's user data)
// until WM_NCDESTROY, and one window procedure hands every message of it to
// the object's OnMessage. That procedure is the one place no exception gets
// past: a failure that escapes OnMessage goes to the object's OnFailure,
// which answers the message in its place.
#pragma once

#include <windows.h>

namespace selvix::win32 {

// A class of the program's own: its name, and what it is registered with
// beside the shared window procedure.
struct WindowClass {
  const wchar_t* name = nullptr;
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HBRUSH background = nullptr;
};

class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Null before the window is created and from WM_NCDESTROY on.
  HWND Handle() const { return hwnd_; }

 protected:
  Window() = default;
  // The derived object destroys its window in its own destructor, while the
  // window's messages still find all of it.
  ~Window() = default;

  // Registers `windowClass` with the shared window procedure, unless it is
  // registered already; false when it cannot be.
  static bool RegisterWindowClass(const WindowClass& windowClass, HINSTANCE instance);
  // Registers `windowClass` (the first time) and creates the window, at
  // `place` in `parent`'s client pixels or the screen's, bound to this
  // object. False when either fails.
  bool CreateWindowOf(const WindowClass& windowClass, HINSTANCE instance, DWORD exStyle,
                      const wchar_t* title, DWORD style, RECT place, HWND parent, HMENU menu);

  // Every message of the window, WM_NCCREATE and WM_NCDESTROY included.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // `message`'s handler failed with `what` (empty when the failure carries
  // no text): what the window does about it, and the message's answer.
  virtual LRESULT OnFailure(UINT message, const char* what) = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
};

}  // namespace selvix::win32
