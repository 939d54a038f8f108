#include "win32/dpi.h"

#include "proc_address.h"

namespace selvix::win32 {

namespace {

struct DpiCalls {
  UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

// Looked up once; user32.dll is loaded by then (the window exists).
const DpiCalls& Calls() {
  static const DpiCalls calls = [] {
    DpiCalls found;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
      TakeProcAddress(user32, "GetDpiForWindow", found.getDpiForWindow);
      TakeProcAddress(user32, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
    }
    return found;
  }();
  return calls;
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

int WindowDpi(HWND window, int fallback) {
  const DpiCalls& calls = Calls();
  const UINT dpi = calls.getDpiForWindow ? calls.getDpiForWindow(window) : 0;
  return dpi != 0 ? static_cast<int>(dpi) : fallback;
}

RECT FrameAround(int clientWidth, int clientHeight, DWORD style, int dpi) {
  RECT frame = {0, 0, clientWidth, clientHeight};
  const DpiCalls& calls = Calls();
  if (!calls.adjustWindowRectExForDpi ||
      !calls.adjustWindowRectExForDpi(&frame, style, TRUE, 0, static_cast<UINT>(dpi))) {
    frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, TRUE, 0);
  }
  return frame;
}

}  // namespace selvix::win32
