// Channel switching: the state of both channels and the two switching
// options, and the rules by which every change of a channel's input reaches
// the switch (together mode, blanking). Every change of the codes goes
// through one of this class's operations; from outside they are read only.
// Whoever shows the channels (the window's looks, remote clients, the tray)
// watches them as an observer and hears of each change once it is sent.
#pragma once

#include <cstdint>
#include <vector>

#include "domain/vocabulary.h"

namespace selvix {

class SwitchLink;
class System;

inline constexpr unsigned kBlankingPauseMs = 500;

class SwitchingObserver {
 public:
  // The codes changed and the change has been sent (or the link is down).
  virtual void ChannelsChanged() = 0;

 protected:
  ~SwitchingObserver() = default;
};

class Switching {
 public:
  Switching(SwitchLink& link, System& system) : link_(link), system_(system) {}

  // Channel state codes (domain/channel_code.h).
  std::int32_t Code(Channel channel) const { return channel == Channel::A ? StanA : StanB; }
  // The switching options, 0 or 1; only exactly 1 counts as on.
  std::uint8_t Flag(Option option) const {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  bool IsOn(Option option) const { return Flag(option) == 1; }
  void SetOption(Option option, bool on) { FlagOf(option) = on ? 1 : 0; }

  // Selects input n on `channel`, keeping its connected or disconnected state;
  // in together mode the other channel follows; with blanking a connected
  // selecting channel is first sent disconnected and connected 500 ms later.
  void SetChannel(Channel channel, std::int32_t n);
  void SetChannelA(std::int32_t n) { SetChannel(Channel::A, n); }
  void SetChannelB(std::int32_t n) { SetChannel(Channel::B, n); }

  // The disconnect toggle's two halves: the code's connected flag changed
  // (plus or minus 10), then the channel set on its input as a selection is.
  void Disconnect(Channel channel);
  void Reconnect(Channel channel);

  // Routes input n to the channel and connects it, with the options applied
  // as a click applies them: the one way in for everything that switches
  // from outside the window (remote clients, the command line, hotkeys, the
  // tray).
  void Route(Channel channel, std::int32_t n);

  // The start-up's load: the stored code put in place as it is, then the
  // channel set on its input. Observers are not told: the start-up shows the
  // loaded state itself, and those that attach later read it then.
  void Load(Channel channel, std::int32_t storedCode);

  void Attach(SwitchingObserver& observer) { observers_.push_back(&observer); }
  void Detach(SwitchingObserver& observer);

 private:
  friend struct SwitchingTestAccess;  // the unit tests' set-up

  std::int32_t& CodeOf(Channel channel) { return channel == Channel::A ? StanA : StanB; }
  std::uint8_t& FlagOf(Option option) {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  // SetChannel's rules without telling the observers.
  void Apply(Channel channel, std::int32_t n);
  // A pair given from the selecting channel's side, sent channel A's first.
  void Send(Channel selecting, std::int32_t own, std::int32_t other);
  void Notify();

  SwitchLink& link_;
  System& system_;
  std::vector<SwitchingObserver*> observers_;

  // Both 1 (input 1, connected) at the start; both options off.
  std::int32_t StanA = 1;
  std::int32_t StanB = 1;
  std::uint8_t BlankingOn = 0;
  std::uint8_t TogetherOn = 0;
};

}  // namespace selvix
