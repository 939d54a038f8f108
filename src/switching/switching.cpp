#include "switching/switching.h"

#include <algorithm>

#include "domain/channel_code.h"
#include "link/control_byte.h"
#include "link/switch_link.h"
#include "ports/messages.h"
#include "ports/system.h"
#include "ports/timer.h"

namespace selvix {

namespace {

// Input n on a channel, keeping its disconnected state.
std::int32_t MoveTo(std::int32_t code, std::int32_t n) {
  return Disconnected(code) ? DisconnectedCodeOf(n) : n;
}

// A channel's code in a change's first write: a channel that ends connected
// is sent disconnected on its new input.
std::int32_t Blanked(std::int32_t code) {
  return Connected(code) ? DisconnectedCodeOf(code) : code;
}

}  // namespace

ChannelLook Switching::Look(Channel channel) const {
  const bool disconnected = ShownDisconnected(channel);
  const std::int32_t code = Code(channel);
  return {disconnected, !disconnected && Connected(code) && IsInput(code) ? code : 0};
}

// ---- The rules: what a change makes of the state ----

Switching::Change Switching::Select(Channel channel, std::int32_t n, Origin origin) {
  std::int32_t& own = CodeOf(channel);
  const bool together = IsOn(Option::Together);
  own = MoveTo(own, n);
  if (together) CodeOf(Other(channel)) = MoveTo(Code(Other(channel)), n);

  Change change;
  change.named[Index(channel)] = true;
  change.named[Index(Other(channel))] = together;
  change.codes = {StanA, StanB};
  // Only a channel that ends connected is blanked; in together mode the
  // other channel is blanked with it, whatever its state.
  change.blank = IsOn(Option::Blanking) && Connected(own);
  change.origin = origin;
  return change;
}

std::optional<Switching::Change> Switching::Toggle(Channel channel, Origin origin) {
  bool& shownDisconnected = shownDisconnected_[Index(channel)];
  std::int32_t& code = CodeOf(channel);
  if (shownDisconnected) {
    shownDisconnected = false;
    if (!Disconnected(code)) return std::nullopt;
    code = InputOf(code);
    return Select(channel, code, origin);
  }
  shownDisconnected = true;
  if (!Connected(code)) return std::nullopt;
  const std::int32_t n = code;
  code = DisconnectedCodeOf(n);
  return Select(channel, n, origin);
}

void Switching::Order(const ChannelOrder& order) {
  bool& shownDisconnected = shownDisconnected_[Index(order.channel)];
  std::int32_t& code = CodeOf(order.channel);
  switch (order.action) {
    case ChannelAction::Route:
      code = order.input;
      shownDisconnected = false;
      return;
    case ChannelAction::Disconnect:
      if (IsInput(order.input)) {
        code = DisconnectedCodeOf(order.input);
        shownDisconnected = true;
        return;
      }
      if (shownDisconnected) return;
      shownDisconnected = true;
      if (Connected(code)) code = MoveTo(DisconnectedCodeOf(code), code);
      return;
    case ChannelAction::Reconnect:
      if (!shownDisconnected) return;
      shownDisconnected = false;
      if (Disconnected(code)) code = InputOf(code);
      return;
  }
}

// ---- The ways in ----

void Switching::SetChannel(Channel channel, std::int32_t n, Origin origin) {
  Submit(Select(channel, n, origin));
}

// A channel that is not connected takes no selection: the clicked input
// stays unlit, and nothing is sent.
void Switching::Click(Channel channel, std::int32_t n) {
  if (!Connected(Code(channel))) return;
  SetChannel(channel, n, Origin::Window);
}

void Switching::ToggleDisconnect(Channel channel, Origin origin) {
  if (const std::optional<Change> change = Toggle(channel, origin)) {
    Submit(*change);
  } else {
    Notify();  // the look turned alone
  }
}

void Switching::Route(Channel channel, std::int32_t n, Origin origin) {
  if (!IsInput(n)) return;  // callers parse their input; this is the last guard
  CodeOf(channel) = n;
  shownDisconnected_[Index(channel)] = false;
  SetChannel(channel, n, origin);
}

void Switching::Carry(std::span<const ChannelOrder> orders, Origin origin) {
  // A channel named twice goes by its last order.
  std::array<const ChannelOrder*, 2> last{};
  for (const ChannelOrder& order : orders) last[Index(order.channel)] = &order;
  if (!last[0] || !last[1]) {
    const ChannelOrder* order = last[0] ? last[0] : last[1];
    if (!order) return;
    if (order->action == ChannelAction::Route) {
      Route(order->channel, order->input, origin);
    } else if (ShownDisconnected(order->channel) != (order->action == ChannelAction::Disconnect)) {
      ToggleDisconnect(order->channel, origin);
    }
    return;
  }
  Order(*last[0]);
  Order(*last[1]);
  Change change;
  change.named = {true, true};
  change.codes = {StanA, StanB};
  change.blank = IsOn(Option::Blanking) && (Connected(StanA) || Connected(StanB));
  change.origin = origin;
  Submit(change);
}

void Switching::Load(Channel channel, std::int32_t storedCode) {
  CodeOf(channel) = storedCode;
  shownDisconnected_[Index(channel)] = Disconnected(storedCode);
  SetChannel(channel, InputOf(storedCode), Origin::Window);
}

// ---- Carrying changes out ----

void Switching::Submit(const Change& change) {
  Notify();
  if (current_) {
    // A waiting change whose channels this one names as well would show
    // for no time: this one takes its turn, at the end of the line.
    std::erase_if(waiting_, [&change](const Change& waiting) {
      return (!waiting.named[0] || change.named[0]) && (!waiting.named[1] || change.named[1]);
    });
    waiting_.push_back(change);
    return;
  }
  current_ = change;
  Proceed(false);
}

void Switching::PauseElapsed() {
  if (current_) Proceed(true);
}

// Carries out the change under way and those after it as far as they go
// without a pause to wait for. The boxes of the window's own changes open
// only then, when nothing of a change is left half done.
void Switching::Proceed(bool paused) {
  std::vector<std::string> messages;
  while (current_) {
    if (current_->blank && !paused) {
      Write(*current_, true);
      if (!pausesBlock_) {
        timer_.Start(kBlankingPauseMs);
        break;
      }
      system_.Sleep(kBlankingPauseMs);
    }
    paused = false;
    const Origin origin = current_->origin;
    Write(*current_, false);
    Next();
    if (origin == Origin::Window) {
      for (std::string& message : link_.TakeLaterMessages()) messages.push_back(std::move(message));
    }
  }
  for (const std::string& message : messages) ShowMessage(dialogs_, message);
}

void Switching::Settle() {
  timer_.Stop();
  while (current_) {
    Write(*current_, false);
    Next();
  }
  link_.TakeLaterMessages();  // the run ends: no box can wait for the user
}

void Switching::Next() {
  current_.reset();
  if (waiting_.empty()) return;
  current_ = waiting_.front();
  waiting_.pop_front();
}

void Switching::Write(const Change& change, bool blanked) {
  std::array<std::int32_t, 2> codes = sent_;
  for (std::size_t at = 0; at < 2; ++at) {
    if (change.named[at]) codes[at] = blanked ? Blanked(change.codes[at]) : change.codes[at];
  }
  const Reporting reporting = pausesBlock_ ? Reporting::AtOnce
                              : change.origin == Origin::Window ? Reporting::Later
                                                                : Reporting::Silently;
  const bool wasReady = link_.DeviceReady();
  link_.SendState(codes[0], codes[1], reporting);
  onSwitch_ = codes;
  if (!blanked) sent_ = codes;
  if (wasReady && !link_.DeviceReady()) {
    const std::vector<SwitchingObserver*> observers = observers_;
    for (SwitchingObserver* observer : observers) observer->LinkDropped();
  }
}

bool Switching::CheckSwitch() {
  if (link_.WriteAgain(ControlByte(onSwitch_[0], onSwitch_[1]))) return false;
  if (link_.Reopen()) {
    link_.SendState(onSwitch_[0], onSwitch_[1]);
    return false;
  }
  return !link_.HandedOver();
}

void Switching::RemindSwitch() { link_.WriteAgain(ControlByte(onSwitch_[0], onSwitch_[1])); }

void Switching::Notify() {
  // A copy: an observer may detach itself (or another) while it is told.
  const std::vector<SwitchingObserver*> observers = observers_;
  for (SwitchingObserver* observer : observers) observer->ChannelsChanged();
}

void Switching::Detach(SwitchingObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer),
                   observers_.end());
}

}  // namespace selvix
