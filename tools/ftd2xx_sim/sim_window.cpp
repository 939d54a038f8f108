/*
 * Shows the simulated switch in a window and turns clicks on its buttons into commands for the
 * device. StartWindow starts one thread, which creates the window, publishes its handle in
 * g_window and runs the message loop. RefreshWindow, called from other threads, only posts
 * kRefresh; the window thread then takes a snapshot, turns it into a view and repaints from that.
 * Clicks go the other way, through WM_COMMAND to RequestFromWindow.
 */
#include "sim_window.h"

#include <windows.h>

#include <optional>
#include <string>

#include "sim_control.h"
#include "sim_paint.h"
#include "simulator.h"
#include "switch_view.h"

namespace sim {

namespace {

constexpr wchar_t kClassName[] = L"SelvixSwitchSimulator";
constexpr UINT kRefresh = WM_APP + 1;
// Button i has the id 100 + i, well clear of IDOK and IDCANCEL (1 and 2), which IsDialogMessageW
// sends for Enter and Esc.
constexpr int kFirstButtonId = 100;

// Shared with other threads: the window once it exists, whether the thread was started.
HWND volatile g_window = nullptr;
volatile LONG g_started = 0;

// The window thread's own.
struct WindowParts {
  int dpi = 96;
  HFONT font = nullptr;
  HWND buttons[kButtonCount] = {};
  std::optional<WindowView> view;
};
// Needs no lock as long as only the window thread touches it. The view is empty until the first
// Refresh.
WindowParts g_parts;

struct ButtonKind {
  const char* label;
  Command command;
};

// Indexed by the value of sim::Button, so the order must follow that enum.
const ButtonKind kButtons[kButtonCount] = {
    {kPullLabel, Command{CommandKind::kPull, std::string(), std::nullopt}},
    {kPlugLabel, Command{CommandKind::kPlug, std::string(), std::nullopt}},
    {kFailNextLabel, Command{CommandKind::kFailNext, std::string(), std::nullopt}},
};

std::wstring Wide(const char* utf8) {
  // The length includes the ending zero: 1 means empty text and 0 a failed conversion, and both
  // give an empty string. The zero is popped off at the end.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
  wide.pop_back();
  return wide;
}

// Local time minus UTC now, for the times of the bytes.
long long LocalOffsetMs() {
  FILETIME utc;
  FILETIME local;
  GetSystemTimeAsFileTime(&utc);
  if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  const auto ticks = [](const FILETIME& time) {
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime);
  };
  // FILETIME ticks are 100 ns, 10000 to a millisecond: two hours ahead of UTC is 72,000,000,000
  // ticks, or 7,200,000 ms.
  return (ticks(local) - ticks(utc)) / 10000;
}

HWND ButtonOf(Button which) { return g_parts.buttons[static_cast<int>(which)]; }

// Keeps the keyboard focus on a button that can be pressed.
void FocusAButton(HWND window) {
  const HWND focus = GetFocus();
  if (focus != nullptr && focus != window && IsWindowEnabled(focus)) return;
  // Takes the first enabled button: after a pull that is the plug button, since Refresh has just
  // disabled the pull button.
  for (HWND button : g_parts.buttons) {
    if (button != nullptr && IsWindowEnabled(button)) {
      SetFocus(button);
      return;
    }
  }
}

void Refresh(HWND window) {
  g_parts.view = ViewOf(TakeSnapshot(), LocalOffsetMs());
  EnableWindow(ButtonOf(Button::kPull), g_parts.view->can_pull);
  EnableWindow(ButtonOf(Button::kPlug), g_parts.view->can_plug);
  // SetFocus also activates the window that holds the button, so it is left alone unless this
  // window is active already. The buttons must be enabled or disabled before this, because the
  // choice depends on it.
  if (GetActiveWindow() == window) FocusAButton(window);
  InvalidateRect(window, nullptr, FALSE);
}

// Drawn off-screen first, so that a quick run of bytes does not flicker.
void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  // Without a view, or when memory runs short, nothing is drawn, but the clean-up and EndPaint
  // still have to run.
  if (memory && bitmap && g_parts.view) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintView(memory, client, *g_parts.view, g_parts.dpi);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  EndPaint(window, &paint);
}

void CreateButtons(HWND window, HINSTANCE instance) {
  // Nine points in pixels: 12 at 96 dpi, 15 at 120. The minus sign asks for that character height
  // rather than the cell height. All the buttons share the font, so it has to outlive them.
  g_parts.font = CreateFontW(-MulDiv(9, g_parts.dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  for (int i = 0; i < kButtonCount; ++i) {
    const RECT place = ButtonRect(static_cast<sim::Button>(i), g_parts.dpi);
    // Only the first button starts a group, which lets the arrow keys move through all of them.
    g_parts.buttons[i] = CreateWindowExW(
        0, L"BUTTON", Wide(kButtons[i].label).c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0), place.left,
        place.top, place.right - place.left, place.bottom - place.top, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), instance, nullptr);
    if (g_parts.font) {
      SendMessageW(g_parts.buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(g_parts.font), FALSE);
    }
  }
}

void OnCommand(WPARAM wparam) {
  const int index = LOWORD(wparam) - kFirstButtonId;
  // Also drops the IDOK and IDCANCEL of the keyboard: Esc arrives as 2, which gives index -98.
  if (HIWORD(wparam) != BN_CLICKED || index < 0 || index >= kButtonCount) return;
  RequestFromWindow(kButtons[index].command);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kRefresh:
      Refresh(window);
      return 0;
    case WM_COMMAND:
      OnCommand(wparam);
      return 0;
    case WM_SETFOCUS:
      FocusAButton(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // Paint covers everything
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      // Cleared so that RefreshWindow stops posting to a window that is gone.
      g_window = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// The top right corner of the work area: on a screen 1280 pixels wide or
// more, clear of where the program's window opens at its first start.
POINT Corner(SIZE size) {
  // The full screen is the fallback if the work area cannot be read.
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return POINT{work.right - size.cx - 8, work.top + 8};
}

DWORD WINAPI WindowThread(LPVOID parameter) {
  HINSTANCE instance = static_cast<HINSTANCE>(parameter);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.lpszClassName = kClassName;
  if (!RegisterClassW(&window_class)) return 1;

  HDC screen = GetDC(nullptr);
  g_parts.dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const SIZE client = ClientSize(g_parts.dpi);
  // AdjustWindowRectEx grows the rectangle outwards from the client area, so left and top turn
  // negative and the size has to be taken as differences.
  RECT frame = {0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
  const SIZE size = {frame.right - frame.left, frame.bottom - frame.top};
  const POINT at = Corner(size);
  HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Wide(kWindowTitle).c_str(), style,
                                at.x, at.y, size.cx, size.cy, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  CreateButtons(window, instance);
  // Needs the buttons to exist, and runs before the window is shown so that the first paint has a
  // view.
  Refresh(window);
  g_window = window;
  // Never take the focus from the program under test.
  ShowWindow(window, SW_SHOWNOACTIVATE);

  // Tab, the arrow keys and Alt with a button's letter move among and press
  // the buttons, as in a dialog box.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A message handled here must not be dispatched a second time.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

void StartWindow(HMODULE module) {
  // The atomic exchange lets one caller through even if several arrive together; the flag is not
  // reset, so a closed window stays closed.
  if (InterlockedCompareExchange(&g_started, 1, 0) != 0) return;
  StartPinnedThread(WindowThread, module);
}

void RefreshWindow() {
  // Read once, so that the test and the post use the same handle even if the window closes in
  // between.
  HWND window = g_window;
  if (window) PostMessageW(window, kRefresh, 0, 0);
}

}  // namespace sim
