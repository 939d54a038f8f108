#include "switching/switching.h"

#include <cstdint>

#include "app/program.h"
#include "link/control_byte.h"

namespace selvix {

namespace {

// The two tests use different bounds on purpose; they agree for 1-4 and 11-14.
bool KeptDisconnected(std::int32_t code) { return code > 10; }
bool CountsConnected(std::int32_t code) { return code < 10; }

// Input n on a channel, keeping its disconnected state.
std::int32_t MoveTo(std::int32_t code, int n) { return KeptDisconnected(code) ? n + 10 : n; }

// Pairs are held by channel and sent channel A's first.
void Send(Program& program, const std::int32_t (&codes)[2]) {
  SendState(program, codes[static_cast<int>(Channel::A)], codes[static_cast<int>(Channel::B)]);
}

}  // namespace

void SetChannel(Program& program, Channel channel, int n) {
  std::int32_t& own = program.Code(channel);
  std::int32_t& other = program.Code(Other(channel));
  const bool together = program.TogetherOn == 1;

  own = MoveTo(own, n);
  if (together) other = MoveTo(other, n);

  if (program.BlankingOn == 1 && CountsConnected(own)) {
    std::int32_t blanking[2];
    blanking[static_cast<int>(channel)] = n + 10;
    blanking[static_cast<int>(Other(channel))] = together ? n + 10 : other;
    Send(program, blanking);
    program.system.Sleep(kBlankingPauseMs);
  }

  std::int32_t state[2];
  state[static_cast<int>(channel)] = own;
  state[static_cast<int>(Other(channel))] = other;
  Send(program, state);
}

}  // namespace selvix
