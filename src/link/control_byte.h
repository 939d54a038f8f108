// The control byte: bits 7 and 6 always 1, channel B's field in bits 5-3,
// channel A's in bits 2-0. A field holds two input-select bits and, lowest,
// the connect bit. Pure: nothing here reaches the switch.
#pragma once

#include <cstdint>
#include <optional>

namespace selvix {

// The three field bits, high to low, of a channel state code (1-4, 11-14);
// empty for any other value.
struct FieldBits {
  bool high;
  bool middle;
  bool connect;
};
std::optional<FieldBits> FieldBitsOf(std::int32_t code);

// The byte for a pair of codes, channel A's first; a code outside the table
// is sent as input 1 connected.
std::uint8_t ControlByte(std::int32_t a, std::int32_t b);

}  // namespace selvix
