#include "switching/switching.h"

#include "domain/channel_code.h"
#include "link/switch_link.h"
#include "ports/system.h"

namespace selvix {

namespace {

// Input n on a channel, keeping its disconnected state.
std::int32_t MoveTo(std::int32_t code, std::int32_t n) {
  return Disconnected(code) ? DisconnectedCodeOf(n) : n;
}

}  // namespace

void Switching::Send(Channel selecting, std::int32_t own, std::int32_t other) {
  if (selecting == Channel::A) {
    link_.SendState(own, other);
  } else {
    link_.SendState(other, own);
  }
}

void Switching::SetChannel(Channel channel, std::int32_t n) {
  std::int32_t& own = Code(channel);
  std::int32_t& other = Code(Other(channel));
  const bool together = IsOn(Option::Together);

  own = MoveTo(own, n);
  if (together) other = MoveTo(other, n);

  // Only a channel that ends connected is blanked: the pair first sends it
  // disconnected on its new input (and, in together mode, the other channel
  // too), then the change itself follows after the pause.
  if (IsOn(Option::Blanking) && Connected(own)) {
    Send(channel, DisconnectedCodeOf(n), together ? DisconnectedCodeOf(n) : other);
    system_.Sleep(kBlankingPauseMs);
  }
  Send(channel, own, other);
}

}  // namespace selvix
