// A hidden top-level window of the program's own, for what Windows tells
// only top-level windows (a message-only window hears no broadcasts): the
// resume from sleep or hibernation. It is never shown.
#pragma once

#include <windows.h>

namespace selvix {
struct Program;
}

namespace selvix::win32 {

class DesktopWindow {
 public:
  explicit DesktopWindow(Program& program) : program_(program) {}
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  bool Create(HINSTANCE instance);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnPowerBroadcast(WPARAM event);

  Program& program_;
  HWND hwnd_ = nullptr;
};

}  // namespace selvix::win32
