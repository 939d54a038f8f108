#include "win32/pause_timer.h"

namespace selvix::win32 {

namespace {
// The thread's one pause timer; a thread timer's callback is told only its id.
Win32PauseTimer* running = nullptr;
}  // namespace

void Win32PauseTimer::Start(unsigned milliseconds) {
  Stop();
  id_ = SetTimer(nullptr, 0, milliseconds, Elapsed);
  if (id_) running = this;
}

void Win32PauseTimer::Stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  id_ = 0;
  if (running == this) running = nullptr;
}

void CALLBACK Win32PauseTimer::Elapsed(HWND, UINT, UINT_PTR id, DWORD) {
  Win32PauseTimer* timer = running;
  if (!timer || timer->id_ != id) {
    KillTimer(nullptr, id);  // a pause already stopped
    return;
  }
  timer->Stop();  // one shot
  try {
    if (timer->elapsed_) timer->elapsed_();
  } catch (...) {
    // Nothing may leave a timer's callback; the change's own failures were
    // told as it made them.
  }
}

}  // namespace selvix::win32
