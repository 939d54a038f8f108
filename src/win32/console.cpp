#include "win32/console.h"

#include "win32/text.h"

namespace selvix::win32 {

namespace {

// A handle the caller gave: open and of a known kind (a file, a pipe, a
// console).
HANDLE Given(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return GetFileType(handle) == FILE_TYPE_UNKNOWN ? nullptr : handle;
}

HANDLE ParentConsole() {
  HANDLE handle = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace

HANDLE Win32Console::HandleOf(Stream stream) {
  if (!looked_) {
    looked_ = true;
    out_ = Given(STD_OUTPUT_HANDLE);
    error_ = Given(STD_ERROR_HANDLE);
    if ((!out_ || !error_) && AttachConsole(ATTACH_PARENT_PROCESS)) {
      HANDLE console = ParentConsole();
      if (!out_) out_ = console;
      if (!error_) error_ = console;
    }
  }
  return stream == Stream::Out ? out_ : error_;
}

// Text for a console goes as UTF-16, whatever its code page; to a file or a
// pipe as UTF-8.
void Win32Console::Write(Stream stream, const std::string& line) {
  HANDLE handle = HandleOf(stream);
  if (!handle) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = Wide(line) + L"\r\n";
    WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
  } else {
    const std::string text = line + "\r\n";
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace selvix::win32
