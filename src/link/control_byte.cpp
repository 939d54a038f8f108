/*
 * Translates the two channel codes into the byte for the switch, by way of eight flags that are
 * summed at the end.
 */
#include "link/control_byte.h"

#include <array>

#include "domain/channel_code.h"

namespace selvix {

std::optional<FieldBits> FieldBitsOf(std::int32_t code) {
  if (!IsKnownCode(code)) return std::nullopt;
  const std::int32_t k = InputOf(code) - 1;  // input number minus 1
  // Code 2 gives k = 1 and the bits 0, 1, 1; code 13 gives k = 2 and 1, 0, 0.
  return FieldBits{k % 2 == 0, k <= 1, IsInput(code)};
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
  // Bits 7 and 6 belong to no field and keep this 1. ControlByte(2, 13) is 192 + 32 + 3 = 227.
  pins.fill(true);
  ApplyCode(pins, kChannelAField, a);
  ApplyCode(pins, kChannelBField, b);
  return Sum(pins);
}

}  // namespace selvix
