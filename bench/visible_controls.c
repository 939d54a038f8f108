/* The least program with the makeup of selvix.exe's window, for context: its
 * manifest (version 6 of the common controls), the common controls' classes,
 * a menu bar of three menus, two group boxes with captions, a line of static
 * text and eight child windows over the boxes, each painting a square. It
 * shows the window and runs the message loop until the window is closed. */
#include <windows.h>
#include <commctrl.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    RECT area;
    HDC dc = BeginPaint(window, &paint);
    GetClientRect(window, &area);
    FillRect(dc, &area, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  static const wchar_t *const kMenus[3] = {L"Start", L"Ustawienia", L"Serwis"};
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  WNDCLASSW windowClass = {0};
  HMENU menu;
  HWND window;
  MSG message;
  int i;
  (void)previous;
  (void)commandLine;
  InitCommonControlsEx(&controls);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"bench";
  RegisterClassW(&windowClass);
  windowClass.lpfnWndProc = InputProc;
  windowClass.lpszClassName = L"input";
  RegisterClassW(&windowClass);
  menu = CreateMenu();
  for (i = 0; i < 3; ++i) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 100 + i, L"item");
    AppendMenuW(menu, MF_POPUP | MF_STRING, (UINT_PTR)popup, kMenus[i]);
  }
  window = CreateWindowW(L"bench", L"bench", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                         328, 193, 406, 262, NULL, menu, instance, NULL);
  for (i = 0; i < 2; ++i) {
    CreateWindowW(L"BUTTON", i ? L"Kanał A" : L"Kanał B",
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 16 + 192 * i, 16, 177, 177,
                  window, NULL, instance, NULL);
  }
  CreateWindowW(L"STATIC", L"TAVERON", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, 17, 197, 72, 16,
                window, NULL, instance, NULL);
  for (i = 0; i < 8; ++i) {
    HWND input = CreateWindowW(L"input", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                               32 + 192 * (i / 4) + 88 * (i % 2), 40 + 80 * (i % 4 / 2), 57, 57,
                               window, NULL, instance, NULL);
    SetWindowPos(input, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ShowWindow(window, show);
  while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
