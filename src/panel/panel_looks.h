// The two channel looks as the window shows them: connected at an input
// (plain caption, disconnect item unchecked, the input lit) and disconnected
// (red caption, disconnect item checked, nothing lit); and the observer that
// puts every change of the channels' state on the panel.
#pragma once

#include <string>

#include "domain/vocabulary.h"
#include "switching/switching.h"

namespace selvix {

class Panel;

inline constexpr CheckItem DisconnectItem(Channel channel) {
  return channel == Channel::A ? CheckItem::RozA : CheckItem::RozB;
}

// "Kanał A", or "Kanał A - Rozłączony !" for the disconnected look.
std::string CaptionOf(Channel channel, const ChannelLook& look);
inline CaptionColour ColourOf(const ChannelLook& look) {
  return look.disconnected ? CaptionColour::Red : CaptionColour::WindowText;
}

// Shows both channels on the panel as the state has them, now and at every
// change.
class ChannelLooks final : public SwitchingObserver {
 public:
  ChannelLooks(Switching& switching, Panel& panel);
  ~ChannelLooks();
  ChannelLooks(const ChannelLooks&) = delete;
  ChannelLooks& operator=(const ChannelLooks&) = delete;

  void ChannelsChanged() override;

 private:
  Switching& switching_;
  Panel& panel_;
};

}  // namespace selvix
