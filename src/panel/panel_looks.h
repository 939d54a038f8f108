// The two channel looks: connected at an input (plain caption, disconnect
// item unchecked, the input lit) and disconnected (red caption, disconnect
// item checked, nothing lit). The looks own which of the two each channel
// shows, and the panel shows it.
#pragma once

#include <array>
#include <cstdint>

#include "domain/vocabulary.h"

namespace selvix {

class Panel;

inline constexpr CheckItem DisconnectItem(Channel channel) {
  return channel == Channel::A ? CheckItem::RozA : CheckItem::RozB;
}

class ChannelLooks {
 public:
  explicit ChannelLooks(Panel& panel) : panel_(panel) {}

  // Plain caption, disconnect item unchecked, input n lit (none for n
  // outside 1-4).
  void ShowChannelConnected(Channel channel, std::int32_t n);
  // Red caption, disconnect item checked, no input lit.
  void ShowChannelDisconnected(Channel channel);

  // The two halves of each look, as the disconnect toggles apply them.
  void ShowConnectedCaption(Channel channel);
  void ShowDisconnectedCaption(Channel channel);
  // Shows every top-layer picture of the channel except input n's (if 1-4).
  void LightInput(Channel channel, std::int32_t n);
  // One top-layer picture (input 1-4; any other is none).
  void ShowTopPicture(Channel channel, std::int32_t input, bool visible);

  // Whether the channel shows the disconnected caption and mark. It follows
  // the channel's code for every code the program makes itself; a toggle
  // that meets a code which does not fit (10, or a stored code below 1)
  // turns the look and leaves the code.
  bool ShownDisconnected(Channel channel) const {
    return shownDisconnected_[static_cast<std::size_t>(channel)];
  }

 private:
  Panel& panel_;
  std::array<bool, 2> shownDisconnected_{};  // by channel
};

}  // namespace selvix
