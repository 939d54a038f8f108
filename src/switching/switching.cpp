#include "switching/switching.h"

#include <algorithm>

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

void Switching::Apply(Channel channel, std::int32_t n) {
  std::int32_t& own = CodeOf(channel);
  std::int32_t& other = CodeOf(Other(channel));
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

void Switching::Notify() {
  // A copy: an observer may detach itself (or another) while it is told.
  const std::vector<SwitchingObserver*> observers = observers_;
  for (SwitchingObserver* observer : observers) observer->ChannelsChanged();
}

void Switching::SetChannel(Channel channel, std::int32_t n) {
  Apply(channel, n);
  Notify();
}

void Switching::Disconnect(Channel channel) {
  const std::int32_t n = Code(channel);
  CodeOf(channel) = DisconnectedCodeOf(n);
  Apply(channel, n);
  Notify();
}

void Switching::Reconnect(Channel channel) {
  std::int32_t& code = CodeOf(channel);
  code = InputOf(code);
  Apply(channel, code);
  Notify();
}

void Switching::Route(Channel channel, std::int32_t n) {
  if (!IsInput(n)) return;  // callers parse their input; this is the last guard
  CodeOf(channel) = n;
  Apply(channel, n);
  Notify();
}

void Switching::Load(Channel channel, std::int32_t storedCode) {
  CodeOf(channel) = storedCode;
  Apply(channel, InputOf(storedCode));
}

void Switching::Detach(SwitchingObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                   observers_.end());
}

}  // namespace selvix
