#include "panel/panel_looks.h"

#include "domain/texts.h"
#include "ports/panel.h"

namespace selvix {

std::string CaptionOf(Channel channel, const ChannelLook& look) {
  if (channel == Channel::A) return look.disconnected ? texts::kCaptionADisconnected : texts::kCaptionA;
  return look.disconnected ? texts::kCaptionBDisconnected : texts::kCaptionB;
}

ChannelLooks::ChannelLooks(Switching& switching, Panel& panel)
    : switching_(switching), panel_(panel) {
  switching_.Attach(*this);
}

ChannelLooks::~ChannelLooks() { switching_.Detach(*this); }

void ChannelLooks::ChannelsChanged() {
  for (const Channel channel : {Channel::A, Channel::B}) {
    panel_.ShowChannel(channel, switching_.Look(channel));
  }
}

}  // namespace selvix
