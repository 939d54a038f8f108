// The pause of a change with blanking, as a one-shot timer: started, it
// tells the channels' owner once the time has passed (Switching::PauseElapsed),
// through the message loop, so that the program goes on meanwhile.
#pragma once

namespace selvix {

class PauseTimer {
 public:
  virtual ~PauseTimer() = default;
  // Starts the one pause; a pause already running starts afresh.
  virtual void Start(unsigned milliseconds) = 0;
  // The pause will not end: it is stopped, or it is not running.
  virtual void Stop() = 0;
};

}  // namespace selvix
