// Channel switching: the state of both channels and the two switching
// options, and the rules by which every change of a channel's input reaches
// the switch (together mode, blanking).
#pragma once

#include <cstdint>

#include "domain/vocabulary.h"

namespace selvix {

class SwitchLink;
class System;

inline constexpr unsigned kBlankingPauseMs = 500;

class Switching {
 public:
  Switching(SwitchLink& link, System& system) : link_(link), system_(system) {}

  // Channel state codes (domain/channel_code.h); both 1 at the start.
  std::int32_t StanA = 1;
  std::int32_t StanB = 1;
  // The switching options, 0 or 1; only exactly 1 counts as on.
  std::uint8_t BlankingOn = 0;
  std::uint8_t TogetherOn = 0;

  std::int32_t& Code(Channel channel) { return channel == Channel::A ? StanA : StanB; }
  std::int32_t Code(Channel channel) const { return channel == Channel::A ? StanA : StanB; }
  std::uint8_t& Flag(Option option) {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  std::uint8_t Flag(Option option) const {
    return option == Option::Blanking ? BlankingOn : TogetherOn;
  }
  bool IsOn(Option option) const { return Flag(option) == 1; }

  // Selects input n on `channel`, keeping its connected or disconnected state;
  // in together mode the other channel follows; with blanking a connected
  // selecting channel is first sent disconnected and connected 500 ms later.
  void SetChannel(Channel channel, std::int32_t n);
  void SetChannelA(std::int32_t n) { SetChannel(Channel::A, n); }
  void SetChannelB(std::int32_t n) { SetChannel(Channel::B, n); }

 private:
  // A pair given from the selecting channel's side, sent channel A's first.
  void Send(Channel selecting, std::int32_t own, std::int32_t other);

  SwitchLink& link_;
  System& system_;
};

}  // namespace selvix
