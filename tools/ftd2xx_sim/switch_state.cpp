/*
 * Decodes a control byte into the states of both channels and puts those into words for the log.
 */
#include "switch_state.h"

namespace sim {

ChannelState DecodeField(unsigned field) {
  const unsigned select = (field >> 1) & 3u;
  int input = 4;
  switch (select) {
    case 3u: input = 1; break;
    case 1u: input = 2; break;
    case 2u: input = 3; break;
    default: input = 4; break;
  }
  return ChannelState{input, (field & 1u) != 0};
}

SwitchState DecodeControlByte(std::uint8_t byte) {
  // EB is 11 101 011 in binary: A's field 011 is input 2 connected, B's 101 is input 3 connected.
  // The top two bits are not looked at.
  const unsigned value = byte;
  return SwitchState{DecodeField(value & 7u), DecodeField((value >> 3) & 7u)};
}

namespace {

std::string ChannelLogText(char channel, const ChannelState& state) {
  std::string text(1, channel);
  text += "=input ";
  text += std::to_string(state.input);
  text += state.connected ? " connected" : " disconnected";
  return text;
}

}  // namespace

std::string LogText(const SwitchState& state) {
  return ChannelLogText('A', state.a) + " " + ChannelLogText('B', state.b);
}

}  // namespace sim
