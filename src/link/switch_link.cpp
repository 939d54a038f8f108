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

OpenOutcome SwitchLink::OpenSwitchLink() {
  if (driver_.OpenEx(names::kDeviceDescription, kFtOpenByDescription, &deviceHandle_) != kFtOk) {
    if (driver_.OpenEx(names::kUnprogrammedDescription, kFtOpenByDescription, &deviceHandle_) ==
        kFtOk) {
      return OpenOutcome::Unprogrammed;
    }
    ShowMessage(dialogs_, texts::kNotConnected);
    return OpenOutcome::Down;
  }
  // A configuration step that fails leaves the handle open and idle.
  if (driver_.ResetDevice(deviceHandle_) != kFtOk) {
    ShowMessage(dialogs_, texts::kFailResetDevice);
    return OpenOutcome::Down;
  }
  if (driver_.SetDivisor(deviceHandle_, kDivisor) != kFtOk) {
    ShowMessage(dialogs_, texts::kFailSetDivisor);
    return OpenOutcome::Down;
  }
  if (driver_.SetBitMode(deviceHandle_, kAllPinsOutput, kFtBitModeAsyncBitBang) != kFtOk) {
    ShowMessage(dialogs_, texts::kFailSetBitMode);
    return OpenOutcome::Down;
  }
  deviceReady_ = true;
  return OpenOutcome::Ready;
}

void SwitchLink::SendState(std::int32_t a, std::int32_t b) {
  if (!FieldBitsOf(a)) ShowMessage(dialogs_, texts::kUnknownCodeA);
  if (!FieldBitsOf(b)) ShowMessage(dialogs_, texts::kUnknownCodeB);
  WriteControlByte(ControlByte(a, b));
}

void SwitchLink::WriteControlByte(std::uint8_t byte) {
  if (!deviceReady_) return;
  std::uint8_t buffer[1] = {byte};
  std::uint32_t written = 0;
  if (driver_.Write(deviceHandle_, buffer, 1, &written) != kFtOk) {
    deviceReady_ = false;
    CloseSwitchLink();
    ShowMessage(dialogs_, texts::kFailWrite);
  }
}

bool SwitchLink::CloseSwitchLink() { return driver_.Close(deviceHandle_) == kFtOk; }

}  // namespace selvix
