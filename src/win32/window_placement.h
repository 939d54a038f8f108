// Where a window stands: the screens' work areas, and a window's rectangle
// as it stands when not minimised, in screen pixels.
#pragma once

#include <windows.h>

#include <vector>

#include "panel/placement.h"

namespace selvix::win32 {

std::vector<ScreenRect> WorkAreas();

// The window's rectangle when not minimised. A minimised window's normal
// position is kept in work-area coordinates; this gives it in screen pixels.
ScreenRect NormalRect(HWND window);

}  // namespace selvix::win32
