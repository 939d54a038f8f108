// The pause of a change with blanking as a thread timer: its callback runs
// from the message loop (a box's or a menu's loop included), so that the
// window, the sockets and the hotkeys are served while the pause lasts.
#pragma once

#include <windows.h>

#include <functional>

#include "ports/timer.h"

namespace selvix::win32 {

class Win32PauseTimer final : public PauseTimer {
 public:
  Win32PauseTimer() = default;
  ~Win32PauseTimer() override { Stop(); }
  Win32PauseTimer(const Win32PauseTimer&) = delete;
  Win32PauseTimer& operator=(const Win32PauseTimer&) = delete;

  // What runs when a pause has passed. It must not throw.
  void OnElapsed(std::function<void()> elapsed) { elapsed_ = std::move(elapsed); }

  void Start(unsigned milliseconds) override;
  void Stop() override;

 private:
  static void CALLBACK Elapsed(HWND, UINT, UINT_PTR id, DWORD);

  std::function<void()> elapsed_;
  UINT_PTR id_ = 0;
};

}  // namespace selvix::win32
