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

// A pair given from the selecting channel's side, sent channel A's first.
void Send(Program& program, Channel selecting, std::int32_t own, std::int32_t other) {
  if (selecting == Channel::A) {
    SendState(program, own, other);
  } else {
    SendState(program, other, own);
  }
}

}  // namespace

void SetChannel(Program& program, Channel channel, int n) {
  std::int32_t& own = program.Code(channel);
  std::int32_t& other = program.Code(Other(channel));
  const bool together = program.TogetherOn == 1;

  own = MoveTo(own, n);
  if (together) other = MoveTo(other, n);

  if (program.BlankingOn == 1 && CountsConnected(own)) {
    Send(program, channel, n + 10, together ? n + 10 : other);
    program.system.Sleep(kBlankingPauseMs);
  }
  Send(program, channel, own, other);
}

}  // namespace selvix
