// What a screen reader reads of an input control: its own IAccessible,
// handed out in answer to WM_GETOBJECT (OBJID_CLIENT). It names the input,
// reads as a radio button, checked as the control answers BM_GETCHECK, with
// a radio button's default action (it selects the input), and leaves
// everything else (place, parent, navigation) to the system's
// standard object for the control.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace selvix::win32 {

// The answer to WM_GETOBJECT for OBJID_CLIENT of `control`, named `name`;
// 0 (the system answers) when the object cannot be made, or the screen
// reader's libraries cannot be loaded. `alive` turns false when the control
// is destroyed: an object a screen reader still holds then answers that it
// is no longer connected.
LRESULT InputAccessibleResult(HWND control, std::shared_ptr<const bool> alive,
                              const std::wstring& name, std::function<std::wstring()> describe,
                              WPARAM wParam);

}  // namespace selvix::win32
