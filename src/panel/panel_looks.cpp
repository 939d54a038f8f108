#include "panel/panel_looks.h"

#include "domain/channel_code.h"
#include "domain/texts.h"
#include "ports/panel.h"

namespace selvix {

void ChannelLooks::ShowConnectedCaption(Channel channel) {
  shownDisconnected_[static_cast<std::size_t>(channel)] = false;
  panel_.SetChecked(DisconnectItem(channel), false);
  panel_.SetBoxCaption(channel, channel == Channel::A ? texts::kCaptionA : texts::kCaptionB,
                       CaptionColour::WindowText);
}

void ChannelLooks::ShowDisconnectedCaption(Channel channel) {
  shownDisconnected_[static_cast<std::size_t>(channel)] = true;
  panel_.SetChecked(DisconnectItem(channel), true);
  panel_.SetBoxCaption(
      channel, channel == Channel::A ? texts::kCaptionADisconnected : texts::kCaptionBDisconnected,
      CaptionColour::Red);
}

void ChannelLooks::LightInput(Channel channel, std::int32_t n) {
  for (std::int32_t input = 1; input <= 4; ++input) {
    panel_.SetTopPictureVisible(channel, static_cast<int>(input), input != n);
  }
}

void ChannelLooks::ShowTopPicture(Channel channel, std::int32_t input, bool visible) {
  if (IsInput(input)) panel_.SetTopPictureVisible(channel, static_cast<int>(input), visible);
}

void ChannelLooks::ShowChannelConnected(Channel channel, std::int32_t n) {
  ShowConnectedCaption(channel);
  LightInput(channel, n);
}

void ChannelLooks::ShowChannelDisconnected(Channel channel) {
  ShowDisconnectedCaption(channel);
  LightInput(channel, 0);
}

}  // namespace selvix
