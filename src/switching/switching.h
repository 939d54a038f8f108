// Channel switching: every change of a channel's input goes through here and
// reaches the switch by the together and blanking rules.
#pragma once

#include "ports/panel.h"

namespace selvix {

struct Program;

constexpr unsigned kBlankingPauseMs = 500;

// Selects input n on `channel`, keeping its connected or disconnected state;
// in together mode the other channel follows; with blanking a connected
// selecting channel is first sent disconnected and connected 500 ms later.
void SetChannel(Program& program, Channel channel, int n);

inline void SetChannelA(Program& program, int n) { SetChannel(program, Channel::A, n); }
inline void SetChannelB(Program& program, int n) { SetChannel(program, Channel::B, n); }

}  // namespace selvix
