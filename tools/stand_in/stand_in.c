/* A stand-in for the programs that selvix and its installers start (the
 * vendor's EEPROM tool MProg.exe and driver uninstaller FTDIUNIN.EXE,
 * Windows' netsh.exe) in the end-to-end tests: it appends one line, its own
 * path and its whole command line, to the file named by SELVIX_STANDIN_LOG,
 * then ends, with the exit code SELVIX_STANDIN_EXIT gives (0 without it). */
#include <windows.h>
#include <wchar.h>

static void Append(HANDLE file, const wchar_t* text) {
  char utf8[4096];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  DWORD written = 0;
  if (length > 1) WriteFile(file, utf8, (DWORD)(length - 1), &written, NULL);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show) {
  wchar_t logPath[MAX_PATH];
  wchar_t self[MAX_PATH];
  wchar_t exitCode[16];
  HANDLE file;
  (void)instance;
  (void)previous;
  (void)arguments;
  (void)show;
  if (!GetEnvironmentVariableW(L"SELVIX_STANDIN_LOG", logPath, MAX_PATH)) return 1;
  GetModuleFileNameW(NULL, self, MAX_PATH);
  file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Append(file, self);
  Append(file, L"\t");
  Append(file, GetCommandLineW());
  Append(file, L"\n");
  CloseHandle(file);
  if (!GetEnvironmentVariableW(L"SELVIX_STANDIN_EXIT", exitCode, 16)) return 0;
  return (int)wcstol(exitCode, NULL, 10);
}
