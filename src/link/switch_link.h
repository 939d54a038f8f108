// The USB link to the switch through the D2XX driver. Nothing else calls the
// driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ports/dialogs.h"
#include "ports/driver.h"

namespace selvix {

enum class OpenOutcome {
  Ready,         // opened by the switch's description and configured
  Down,          // not opened or not configured; its message has been shown
  Unprogrammed,  // only a controller answering "USB <-> Serial" was opened
};

// How a write's troubles (an unknown code, a failed write) are told: each in
// its box at once; kept, to be shown once the change they belong to is done;
// or not at all, a failed write then dropping the link as a pulled cable
// does.
enum class Reporting { AtOnce, Later, Silently };

class SwitchLink {
 public:
  SwitchLink(Driver& driver, Dialogs& dialogs) : driver_(driver), dialogs_(dialogs) {}

  // The start-up's opening, with its messages. On Unprogrammed the controller
  // stays open in the handle for the service-tool dialogue.
  OpenOutcome OpenSwitchLink();
  // Opens the switch again after the start-up, when Windows tells of a
  // device change: as the start-up opens it, by the switch's description
  // only, without any message. A handle left open is closed first. False,
  // and nothing else done, while the link is ready or handed over.
  bool Reopen();

  // Whether the switch is there: opens it by its description and closes it
  // again at once, configuring nothing and sending nothing. False, and
  // nothing done, unless the link is closed.
  bool Answers();

  // Builds the control byte of channel A's code `a` and channel B's `b`,
  // reporting each unknown code (channel A's first), and writes it.
  void SendState(std::int32_t a, std::int32_t b, Reporting reporting = Reporting::AtOnce);
  // The messages kept for later, oldest first; taken, they are gone.
  std::vector<std::string> TakeLaterMessages();
  // Sends one byte to the pins while the link is ready. A failed write drops
  // the link after one message.
  void WriteControlByte(std::uint8_t byte);
  // Sends the byte the switch already has, to learn whether it is still
  // there: true when the write went through. A failed write drops the link
  // without a message (the switch was pulled out).
  bool WriteAgain(std::uint8_t byte);
  // FT_Close on the handle; true when its status was 0.
  bool CloseSwitchLink();

  bool DeviceReady() const { return state_ == State::Ready; }
  // A handle is open, configured or not.
  bool HandleOpen() const { return state_ == State::Ready || state_ == State::OpenIdle; }
  bool HandedOver() const { return state_ == State::HandedOver; }
  // The controller belongs to the service tool for the rest of the run: the
  // link is not ready and is never opened again. The caller closes any
  // handle still open (HandleOpen, asked first): the driver's opens are
  // exclusive.
  void HandOver() { state_ = State::HandedOver; }

 private:
  enum class State {
    Closed,      // no handle open
    OpenIdle,    // a handle open but not configured, or an unprogrammed controller
    Ready,       // open and configured: the one state that writes
    HandedOver,  // given to the service tool
  };

  // The configuration steps after the open; the failed step's message, or
  // null when all went through.
  const char* Configure();
  // Writes one byte on the ready link; a failed write drops the link and
  // closes its handle. True when the write went through.
  bool WriteOrDrop(std::uint8_t byte);
  void Report(const char* text, Reporting reporting);

  Driver& driver_;
  Dialogs& dialogs_;
  FtHandle deviceHandle_ = nullptr;
  State state_ = State::Closed;
  std::vector<std::string> later_;
};

}  // namespace selvix
