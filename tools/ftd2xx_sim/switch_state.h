// What the switch makes of a control byte, and its text form in the
// simulator's log. Plain C++, no <windows.h>, so it can be tested
// on the host.
//
// Byte layout: bits 7 and 6 are always 1, channel B's field is bits 5-3 and
// channel A's bits 2-0. A field is, high to low, two input-select bits and the
// connect bit (1 = connected). Input select: 11 = input 1, 01 = input 2,
// 10 = input 3, 00 = input 4.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

struct ChannelState {
  int input;  // 1-4
  bool connected;
};

struct SwitchState {
  ChannelState a;
  ChannelState b;
};

// The channel state held in one three-bit field (only the low three bits of
// `field` are looked at).
ChannelState DecodeField(unsigned field);

// The switch's state after `byte` was put on the pins.
SwitchState DecodeControlByte(std::uint8_t byte);

// "A=input 1 connected B=input 3 disconnected", as written to the log.
std::string LogText(const SwitchState& state);

}  // namespace sim
