// The resolution a window is drawn at. The program declares itself aware of
// each screen's resolution (per-monitor v2): the window is laid out at its
// screen's resolution and again when it moves to a screen of another one.
// The calls that tell a window's own resolution came with Windows 10 (1607)
// and are looked up at run time; before it every screen has the system's.
#pragma once

#include <windows.h>

namespace selvix::win32 {

// The system's resolution in pixels per inch.
int SystemDpi();

// The resolution of the screen `window` is on; `fallback` where Windows
// cannot tell.
int WindowDpi(HWND window, int fallback);

// The window rectangle (origin at 0, 0) around a client area of the given
// size, for a window of `style` with a menu, at `dpi`.
RECT FrameAround(int clientWidth, int clientHeight, DWORD style, int dpi);

}  // namespace selvix::win32
