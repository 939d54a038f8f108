#include "sim_window.h"

#include <string>

#include "switch_state.h"

namespace sim {

namespace {

constexpr wchar_t kClassName[] = L"SelvixSwitchSimulator";
constexpr UINT kStateChanged = WM_APP + 1;

// Shared with the window thread without locks: the last byte written (-1 for
// none yet), the window once it exists, and whether the thread was started.
volatile LONG g_byte = -1;
HWND volatile g_window = nullptr;
volatile LONG g_started = 0;

// Any address inside this DLL, to find the module by.
const char g_anchor = 0;

std::wstring Wide(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
  return wide;
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (!dc) return;
  RECT area;
  GetClientRect(window, &area);
  FillRect(dc, &area, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

  const LONG byte = InterlockedCompareExchange(&g_byte, 0, 0);
  std::wstring lines[2];
  if (byte < 0) {
    lines[0] = Wide("Kana\xC5\x82 A: \xE2\x80\x94");
    lines[1] = Wide("Kana\xC5\x82 B: \xE2\x80\x94");
  } else {
    const SwitchState state = DecodeControlByte(static_cast<std::uint8_t>(byte));
    lines[0] = Wide(WindowLine('A', state.a));
    lines[1] = Wide(WindowLine('B', state.b));
  }
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  const int step = metrics.tmHeight + metrics.tmExternalLeading + 4;
  for (int i = 0; i < 2; ++i) {
    const std::wstring& line = lines[i];
    TextOutW(dc, 12, 10 + i * step, line.c_str(), static_cast<int>(line.size()));
  }
  SelectObject(dc, old_font);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kStateChanged:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_DESTROY:
      g_window = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

DWORD WINAPI WindowThread(LPVOID parameter) {
  HINSTANCE instance = static_cast<HINSTANCE>(parameter);
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kClassName;
  if (!RegisterClassW(&window_class)) return 1;

  const std::wstring title = Wide("Symulator prze\xC5\x82\xC4\x85" "cznika");
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, title.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 300, 100, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  g_window = window;
  // Never take the focus from the program under test.
  ShowWindow(window, SW_SHOWNOACTIVATE);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

void StartWindow(HMODULE module) {
  if (InterlockedCompareExchange(&g_started, 1, 0) != 0) return;
  // The thread runs our code until the process ends, so keep the DLL mapped
  // even if the host frees it. Process exit simply ends the thread.
  HMODULE pinned = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR>(&g_anchor), &pinned)) {
    return;
  }
  HANDLE thread = CreateThread(nullptr, 0, WindowThread, module, 0, nullptr);
  if (thread) CloseHandle(thread);
}

void ShowOnWindow(std::uint8_t byte) {
  InterlockedExchange(&g_byte, static_cast<LONG>(byte));
  HWND window = g_window;
  if (window) PostMessageW(window, kStateChanged, 0, 0);
}

}  // namespace sim
