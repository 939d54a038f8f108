#include "win32/hand_off.h"

#include <string>

#include "app/program.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SelvixCommand";
// WM_COPYDATA's dwData for a command's text ("SVX1").
constexpr ULONG_PTR kCommandMark = 0x53565831;
constexpr DWORD kLookAgainMs = 50;

// The boxes quiet for as long as it lives.
class QuietWhile {
 public:
  explicit QuietWhile(QuietableDialogs& dialogs) : dialogs_(dialogs) { dialogs_.SetQuiet(true); }
  ~QuietWhile() { dialogs_.SetQuiet(false); }
  QuietWhile(const QuietWhile&) = delete;
  QuietWhile& operator=(const QuietWhile&) = delete;

 private:
  QuietableDialogs& dialogs_;
};

}  // namespace

std::optional<std::uint32_t> Win32HandOff::Send(const std::string& text) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    if (HWND target = FindWindowExW(HWND_MESSAGE, nullptr, kClassName, nullptr)) {
      COPYDATASTRUCT data = {kCommandMark, static_cast<DWORD>(text.size()),
                             const_cast<char*>(text.data())};
      DWORD_PTR answer = 0;
      const DWORD left = elapsed < kHandOffWaitMs ? kHandOffWaitMs - elapsed : 1;
      if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, left, &answer)) {
        return std::nullopt;
      }
      return static_cast<std::uint32_t>(answer);
    }
    if (elapsed >= kHandOffWaitMs) return std::nullopt;
    Sleep(kLookAgainMs);
  }
}

HandOffWindow::~HandOffWindow() {
  if (Handle()) DestroyWindow(Handle());
}

bool HandOffWindow::Create(HINSTANCE instance) {
  if (!CreateWindowOf({.name = kClassName}, instance, 0, nullptr, 0, {}, HWND_MESSAGE, nullptr)) {
    return false;
  }
  // A copy started elevated still takes commands from the user's scripts.
  ChangeWindowMessageFilterEx(Handle(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  return true;
}

LRESULT HandOffWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && lParam) {
    return OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  }
  return DefWindowProcW(Handle(), message, wParam, lParam);
}

// A command that failed answers 0, as one that is not ours does; no one is
// there to see a box.
LRESULT HandOffWindow::OnFailure(UINT, const char*) { return 0; }

// The text comes from another process: only a bounded one of ours is read,
// and it is parsed anew before anything is done. 0 answers what is not ours.
// The boxes stay quiet while it runs, however it ends.
LRESULT HandOffWindow::OnCopyData(const COPYDATASTRUCT& data) {
  if (data.dwData != kCommandMark || !data.lpData || data.cbData > kLongestHandOffText) return 0;
  const std::string text(static_cast<const char*>(data.lpData), data.cbData);
  const QuietWhile quiet(dialogs_);
  return static_cast<LRESULT>(program_.AnswerHandOff(text));
}

}  // namespace selvix::win32
