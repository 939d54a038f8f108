#include "win32/hand_off.h"

#include <string>

#include "app/program.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SelvixCommand";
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

// The running copy is found through its key section, which the copy itself
// wrote: a window of the same class that another process made (a sandboxed
// one's, to learn the key) is never sent the key.
std::optional<std::uint32_t> Win32HandOff::Send(const std::string& text) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD elapsed = GetTickCount() - start;
    const PublishedKey published = ReadPublishedKey();
    if (published.state == PublishedKey::State::Refused) return std::nullopt;
    if (published.state == PublishedKey::State::Found) {
      DWORD owner = 0;
      if (!GetWindowThreadProcessId(published.window, &owner) || owner != published.process) {
        return std::nullopt;
      }
      const std::string message = CommandMessage(published.key, text);
      COPYDATASTRUCT data = {kCommandMark, static_cast<DWORD>(message.size()),
                             const_cast<char*>(message.data())};
      DWORD_PTR answer = 0;
      const DWORD left = elapsed < kHandOffWaitMs ? kHandOffWaitMs - elapsed : 1;
      if (!SendMessageTimeoutW(published.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, left, &answer)) {
        return std::nullopt;
      }
      return static_cast<std::uint32_t>(answer);
    }
    if (elapsed >= kHandOffWaitMs) return std::nullopt;
    Sleep(kLookAgainMs);
  }
}

// The key goes before the window: no sender finds a window that is gone.
HandOffWindow::~HandOffWindow() {
  section_.Close();
  if (Handle()) DestroyWindow(Handle());
}

bool HandOffWindow::Create(HINSTANCE instance) {
  if (!CreateWindowOf({.name = kClassName}, instance, 0, nullptr, 0, {}, HWND_MESSAGE, nullptr)) {
    return false;
  }
  // A copy started elevated still takes commands from the user's scripts.
  // Every integrity level may then send it WM_COPYDATA; only a message with
  // the key is run.
  ChangeWindowMessageFilterEx(Handle(), WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  key_ = section_.Publish(Handle());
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

// The message comes from any process: only a bounded one of ours that
// carries the key is read, and its text is parsed anew before anything is
// done. 0 answers what is not ours. The boxes stay quiet while it runs,
// however it ends.
LRESULT HandOffWindow::OnCopyData(const COPYDATASTRUCT& data) {
  const std::optional<std::string> text =
      AcceptedCommand(key_, data.dwData, data.lpData, data.cbData);
  if (!text) return 0;
  const QuietWhile quiet(dialogs_);
  return static_cast<LRESULT>(program_.AnswerHandOff(*text));
}

}  // namespace selvix::win32
