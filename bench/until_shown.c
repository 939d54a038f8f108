/* Times a program until its window shows, from outside and the same way for
 * every program: from just before its process is created until one of its
 * top-level windows is visible ("visible"), and until, besides, neither it
 * nor any of its child windows has anything left to paint ("drawn": its
 * first paint done). Looks every millisecond. Prints both in milliseconds
 * and the window's class, then closes the window and waits for the
 * program's end; exit code 1 when the program ends first, shows no window
 * within 30 s or does not end within 30 s of the close.
 *
 *     until_shown.exe COMMAND_LINE
 */
#include <windows.h>
#include <stdio.h>

typedef struct {
  DWORD pid;
  HWND window;
} Search;

static BOOL CALLBACK FindVisible(HWND window, LPARAM lParam) {
  Search *search = (Search *)lParam;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->pid || !IsWindowVisible(window)) return TRUE;
  search->window = window;
  return FALSE;
}

/* A hidden window has nothing to paint. */
static BOOL CALLBACK FindUnpainted(HWND child, LPARAM lParam) {
  if (!GetUpdateRect(child, NULL, FALSE)) return TRUE;
  *(BOOL *)lParam = TRUE;
  return FALSE;
}

static BOOL Drawn(HWND window) {
  BOOL unpainted = GetUpdateRect(window, NULL, FALSE);
  if (!unpainted) EnumChildWindows(window, FindUnpainted, (LPARAM)&unpainted);
  return !unpainted;
}

static double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (double)(now.QuadPart - from.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

int main(void) {
  /* The command line after this program's own name. */
  wchar_t *commandLine = GetCommandLineW();
  int quoted = 0;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  LARGE_INTEGER frequency, start;
  Search search = {0, NULL};
  double visible = 0.0, drawn = 0.0;
  wchar_t className[64] = L"";

  for (; *commandLine && (quoted || *commandLine != L' '); ++commandLine) {
    if (*commandLine == L'"') quoted = !quoted;
  }
  while (*commandLine == L' ') ++commandLine;
  if (!*commandLine) {
    fprintf(stderr, "usage: until_shown.exe COMMAND_LINE\n");
    return 2;
  }

  /* This program's own first calls, which load Wine's display driver, done
   * before the clock starts. */
  EnumWindows(FindVisible, (LPARAM)&search);
  Drawn(GetDesktopWindow());
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  search.pid = process.dwProcessId;
  for (;;) {
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
      fprintf(stderr, "the program ended before its window showed\n");
      return 1;
    }
    if (!search.window) {
      EnumWindows(FindVisible, (LPARAM)&search);
      if (search.window) visible = Milliseconds(start, frequency);
    }
    if (search.window && Drawn(search.window)) {
      drawn = Milliseconds(start, frequency);
      break;
    }
    if (Milliseconds(start, frequency) > 30000.0) {
      fprintf(stderr, "no window within 30 s\n");
      TerminateProcess(process.hProcess, 1);
      return 1;
    }
  }
  GetClassNameW(search.window, className, (int)(sizeof className / sizeof className[0]));
  printf("%.2f %.2f %ls\n", visible, drawn, className);
  fflush(stdout);
  PostMessageW(search.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    fprintf(stderr, "the program did not end after its window was closed\n");
    TerminateProcess(process.hProcess, 1);
    return 1;
  }
  return 0;
}
