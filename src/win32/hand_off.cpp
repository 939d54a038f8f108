#include "win32/hand_off.h"

#include <string>

#include "app/command_run.h"
#include "win32/window_owner.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SelvixCommand";
// WM_COPYDATA's dwData for a command's text ("SVX1").
constexpr ULONG_PTR kCommandMark = 0x53565831;
constexpr DWORD kLookAgainMs = 50;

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
  if (hwnd_) DestroyWindow(hwnd_);
}

bool HandOffWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;
  CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  if (!hwnd_) return false;
  // A copy started elevated still takes commands from the user's scripts.
  ChangeWindowMessageFilterEx(hwnd_, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  return true;
}

LRESULT CALLBACK HandOffWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  auto* window = OwnerOf(hwnd, message, lParam, &HandOffWindow::hwnd_);
  if (window && message == WM_COPYDATA && lParam) {
    return window->OnCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  }
  if (window && message == WM_NCDESTROY) window->hwnd_ = nullptr;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The text comes from another process: only a bounded one of ours is read,
// and it is parsed anew before anything is done. 0 answers what is not ours.
LRESULT HandOffWindow::OnCopyData(const COPYDATASTRUCT& data) {
  if (data.dwData != kCommandMark || !data.lpData || data.cbData > kLongestHandOffText) return 0;
  const std::string text(static_cast<const char*>(data.lpData), data.cbData);
  dialogs_.SetQuiet(true);
  LRESULT answer = 0;
  try {
    answer = static_cast<LRESULT>(AnswerHandOff(program_, text));
  } catch (...) {
    answer = 0;
  }
  dialogs_.SetQuiet(false);
  return answer;
}

}  // namespace selvix::win32
