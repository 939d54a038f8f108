#include "link/control_byte.h"

#include <array>

#include "app/program.h"
#include "ports/messages.h"
#include "domain/texts.h"

namespace selvix {

std::optional<FieldBits> FieldBitsOf(std::int32_t code) {
  const bool connected = code >= 1 && code <= 4;
  const bool disconnected = code >= 11 && code <= 14;
  if (!connected && !disconnected) return std::nullopt;
  const int k = (connected ? code : code - 10) - 1;  // input number minus 1
  return FieldBits{k % 2 == 0, k <= 1, connected};
}

namespace {

// Pin flags, index = bit number.
using Pins = std::array<bool, 8>;

void SetField(Pins& pins, int lowestBit, const FieldBits& bits) {
  pins[static_cast<std::size_t>(lowestBit + 2)] = bits.high;
  pins[static_cast<std::size_t>(lowestBit + 1)] = bits.middle;
  pins[static_cast<std::size_t>(lowestBit)] = bits.connect;
}

constexpr FieldBits kInputOneConnected{true, true, true};
constexpr int kChannelAField = 0;
constexpr int kChannelBField = 3;

void ApplyCode(Pins& pins, int lowestBit, std::int32_t code) {
  SetField(pins, lowestBit, FieldBitsOf(code).value_or(kInputOneConnected));
}

std::uint8_t Sum(const Pins& pins) {
  unsigned byte = 0;
  for (std::size_t bit = 0; bit < pins.size(); ++bit) {
    if (pins[bit]) byte += 1u << bit;
  }
  return static_cast<std::uint8_t>(byte);
}

}  // namespace

std::uint8_t ControlByte(std::int32_t a, std::int32_t b) {
  Pins pins;
  pins.fill(true);
  ApplyCode(pins, kChannelAField, a);
  ApplyCode(pins, kChannelBField, b);
  return Sum(pins);
}

void SendState(Program& program, std::int32_t a, std::int32_t b) {
  if (!FieldBitsOf(a)) ShowMessage(program.dialogs, texts::kUnknownCodeA);
  if (!FieldBitsOf(b)) ShowMessage(program.dialogs, texts::kUnknownCodeB);
  program.link.WriteControlByte(ControlByte(a, b));
}

}  // namespace selvix
