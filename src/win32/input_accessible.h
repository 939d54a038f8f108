// What a screen reader reads of an input control: its own IAccessible,
// handed out in answer to WM_GETOBJECT (OBJID_CLIENT). It names the input,
// reads as a radio button, checked as the control answers BM_GETCHECK, and
// leaves everything else (place, parent, navigation) to the system's
// standard object for the control.
#pragma once

#include <windows.h>

#include <string>

namespace selvix::win32 {

// The answer to WM_GETOBJECT for OBJID_CLIENT of `control`, named `name`;
// 0 (the system answers) when the object cannot be made.
LRESULT InputAccessibleResult(HWND control, const std::wstring& name, WPARAM wParam);

}  // namespace selvix::win32
