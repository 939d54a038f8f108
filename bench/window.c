/* A Win32 program that creates one hidden window and ends: what any program
 * with a window pays under Wine before it does anything of its own. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WNDCLASSA windowClass = {0};
  (void)previous;
  (void)commandLine;
  (void)show;
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "bench";
  RegisterClassA(&windowClass);
  CreateWindowA("bench", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, instance, NULL);
  return 0;
}
