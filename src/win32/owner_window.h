// The window that owns the program's boxes and dialogs and what the shell
// starts: the main window while it is there. Asked each time, since the
// window comes and goes while those that show things stay.
#pragma once

#include <windows.h>

namespace selvix::win32 {

class OwnerWindow {
 public:
  // Null while there is no window.
  virtual HWND Handle() const = 0;

 protected:
  ~OwnerWindow() = default;
};

}  // namespace selvix::win32
