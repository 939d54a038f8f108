/*
 * Opens, configures, writes to and closes the device handle, with one state value deciding what is
 * allowed. A successful open makes the link idle, and only when all configuration steps pass does
 * it become ready to write. Both ways of sending a byte end in one routine that closes the link on
 * failure, after which Reopen may try again. The start-up opening shows its failures, while
 * reopening and probing stay silent.
 */
#include "link/switch_link.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "link/control_byte.h"
#include "ports/messages.h"

namespace selvix {

namespace {
constexpr std::uint16_t kDivisor = 2048;
constexpr std::uint8_t kAllPinsOutput = 0xFF;
}  // namespace

// Stops at the first step that fails; the returned text doubles as the failure flag.
const char* SwitchLink::Configure() {
  if (driver_.ResetDevice(deviceHandle_) != kFtOk) return texts::kFailResetDevice;
  if (driver_.SetDivisor(deviceHandle_, kDivisor) != kFtOk) return texts::kFailSetDivisor;
  if (driver_.SetBitMode(deviceHandle_, kAllPinsOutput, kFtBitModeAsyncBitBang) != kFtOk) {
    return texts::kFailSetBitMode;
  }
  return nullptr;
}

OpenOutcome SwitchLink::OpenSwitchLink() {
  if (driver_.OpenEx(names::kDeviceDescription, kFtOpenByDescription, &deviceHandle_) != kFtOk) {
    // Tried only when the switch's own description does not open. This controller is never
    // configured, so the state stays short of Ready and no byte is written to it.
    if (driver_.OpenEx(names::kUnprogrammedDescription, kFtOpenByDescription, &deviceHandle_) ==
        kFtOk) {
      state_ = State::OpenIdle;
      return OpenOutcome::Unprogrammed;
    }
    ShowMessage(dialogs_, texts::kNotConnected);
    return OpenOutcome::Down;
  }
  // A configuration step that fails leaves the handle open and idle.
  state_ = State::OpenIdle;
  if (const char* failure = Configure()) {
    ShowMessage(dialogs_, failure);
    return OpenOutcome::Down;
  }
  state_ = State::Ready;
  return OpenOutcome::Ready;
}

bool SwitchLink::Reopen() {
  if (state_ == State::Ready || state_ == State::HandedOver) return false;
  if (state_ == State::OpenIdle) {
    // A handle the device may no longer answer to; whatever its close says,
    // the open below starts afresh.
    driver_.Close(deviceHandle_);
    state_ = State::Closed;
  }
  if (driver_.OpenEx(names::kDeviceDescription, kFtOpenByDescription, &deviceHandle_) != kFtOk) {
    return false;
  }
  // Set before configuring, so that after a failed step the next Reopen knows there is a handle to
  // close.
  state_ = State::OpenIdle;
  if (Configure()) return false;
  state_ = State::Ready;
  return true;
}

void SwitchLink::Report(const char* text, Reporting reporting) {
  if (reporting == Reporting::AtOnce) {
    ShowMessage(dialogs_, text);
  } else if (reporting == Reporting::Later) {
    later_.emplace_back(text);
  }
}

void SwitchLink::SendState(std::int32_t a, std::int32_t b, Reporting reporting) {
  // An unknown code is reported but does not stop the write. With a = 7 and b = 2 channel A's
  // message is reported, then a ready link still sends a byte, with channel A as input 1
  // connected.
  if (!FieldBitsOf(a)) Report(texts::kUnknownCodeA, reporting);
  if (!FieldBitsOf(b)) Report(texts::kUnknownCodeB, reporting);
  if (DeviceReady() && !WriteOrDrop(ControlByte(a, b))) Report(texts::kFailWrite, reporting);
}

std::vector<std::string> SwitchLink::TakeLaterMessages() {
  std::vector<std::string> messages = std::move(later_);
  // A moved-from vector has no guaranteed contents, so it is emptied explicitly; otherwise old
  // messages might be shown twice.
  later_.clear();
  return messages;
}

bool SwitchLink::Answers() {
  // The probe opens into the shared handle member, so running it with a handle open would
  // overwrite that handle.
  if (state_ != State::Closed) return false;
  if (driver_.OpenEx(names::kDeviceDescription, kFtOpenByDescription, &deviceHandle_) != kFtOk) {
    return false;
  }
  driver_.Close(deviceHandle_);
  return true;
}

void SwitchLink::WriteControlByte(std::uint8_t byte) {
  if (DeviceReady() && !WriteOrDrop(byte)) ShowMessage(dialogs_, texts::kFailWrite);
}

bool SwitchLink::WriteAgain(std::uint8_t byte) { return DeviceReady() && WriteOrDrop(byte); }

bool SwitchLink::WriteOrDrop(std::uint8_t byte) {
  std::uint8_t buffer[1] = {byte};
  std::uint32_t written = 0;
  if (driver_.Write(deviceHandle_, buffer, 1, &written) == kFtOk) return true;
  // The byte is not sent again; the handle is closed whatever its close says.
  state_ = State::Closed;
  CloseSwitchLink();
  return false;
}

bool SwitchLink::CloseSwitchLink() {
  // HandedOver outlasts the close; turning it into Closed would let Reopen take the controller
  // back.
  if (state_ != State::HandedOver) state_ = State::Closed;
  return driver_.Close(deviceHandle_) == kFtOk;
}

}  // namespace selvix
