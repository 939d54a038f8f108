/* A Win32 program that does nothing but load the system libraries selvix.exe
 * uses, imported the ordinary way, so that all of them load at start (as they
 * did in selvix.exe before it loaded the user-interface and shell ones at
 * their first call), with selvix.exe's manifest (version 6 of the common
 * controls). */
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

/* One call of each library, kept but never made, so that each is imported. */
static const void *volatile kImports[] = {
    (const void *)GetDC,          /* user32 */
    (const void *)DeleteObject,   /* gdi32 */
    (const void *)InitCommonControlsEx, /* comctl32 */
    (const void *)ShellExecuteW,  /* shell32 */
    (const void *)CoInitializeEx, /* ole32 */
    (const void *)RegOpenKeyExW,  /* advapi32 */
};

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  return kImports[0] == NULL;
}
