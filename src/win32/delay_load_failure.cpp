// The user-interface and shell libraries load at their first call
// (cmake/delay_load.cmake). One that cannot be loaded then, or lacks a
// function, is a broken installation, as a missing library was when the
// system loaded them all at start: the run ends in the system's fatal-error
// box, naming the library and the system's reason.
//
// FatalAppExitW is kernel32's and Windows shows its box as a hard error,
// without user32 in the process, which may be the library missing. Left to
// itself the runtime would raise an exception through whatever called the
// function (a window procedure among them) and end as a crash.
#include <windows.h>
#include <delayimp.h>

#include <cwchar>
#include <iterator>

namespace {

// Appends `text` to the text in `buffer` as far as it fits.
template <std::size_t size>
void Append(wchar_t (&buffer)[size], const wchar_t* text) {
  const std::size_t used = std::wcslen(buffer);
  lstrcpynW(buffer + used, text, static_cast<int>(size - used));
}

// The same for an ASCII name.
template <std::size_t size>
void AppendAscii(wchar_t (&buffer)[size], const char* name) {
  std::size_t used = std::wcslen(buffer);
  for (; *name && used + 1 < size; ++name) buffer[used++] = static_cast<unsigned char>(*name);
  buffer[used] = L'\0';
}

// "user32.dll: <the system's text for the error>", or
// "comctl32.dll (SetWindowSubclass): ..." when a function is missing. Fixed
// buffers: nothing here may fail in turn.
FARPROC WINAPI DelayLoadFailed(unsigned notification, PDelayLoadInfo info) {
  wchar_t text[512] = L"";
  AppendAscii(text, info->szDll);
  if (notification == dliFailGetProc && info->dlp.fImportByName) {
    Append(text, L" (");
    AppendAscii(text, info->dlp.szProcName);
    Append(text, L")");
  }
  Append(text, L": ");
  wchar_t reason[256] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 info->dwLastError, 0, reason, static_cast<DWORD>(std::size(reason)), nullptr);
  Append(text, reason);
  // The system's texts end with a line break.
  for (std::size_t length = std::wcslen(text); length > 0 && text[length - 1] <= L' '; --length) {
    text[length - 1] = L'\0';
  }
  FatalAppExitW(0, text);
  return nullptr;
}

}  // namespace

PfnDliHook __pfnDliFailureHook2 = DelayLoadFailed;
