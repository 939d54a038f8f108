// The USB link to the switch through the D2XX driver. Nothing else calls the
// driver.
#pragma once

#include <cstdint>

#include "ports/dialogs.h"
#include "ports/driver.h"

namespace selvix {

enum class OpenOutcome {
  Ready,         // opened by the switch's description and configured
  Down,          // not opened or not configured; its message has been shown
  Unprogrammed,  // only a controller answering "USB <-> Serial" was opened
};

class SwitchLink {
 public:
  SwitchLink(Driver& driver, Dialogs& dialogs) : driver_(driver), dialogs_(dialogs) {}

  // Runs once per start. On Unprogrammed the controller stays open in the
  // handle for the service-tool dialogue.
  OpenOutcome OpenSwitchLink();
  // Builds the control byte of channel A's code `a` and channel B's `b`,
  // reporting each unknown code (channel A's first), and writes it.
  void SendState(std::int32_t a, std::int32_t b);
  // Sends one byte to the pins while the link is ready. A failed write drops
  // the link for the rest of the run after one message.
  void WriteControlByte(std::uint8_t byte);
  // FT_Close on the handle; true when its status was 0.
  bool CloseSwitchLink();

  bool DeviceReady() const { return deviceReady_; }
  void ClearDeviceReady() { deviceReady_ = false; }

 private:
  Driver& driver_;
  Dialogs& dialogs_;
  FtHandle deviceHandle_ = nullptr;
  bool deviceReady_ = false;
};

}  // namespace selvix
